#!/usr/bin/env bash
# The scripts' own answers that need no build: --help prints the usage, and
# the demo without a desktop says so in one line before it starts anything.
set -u
root=$1
fail() { echo "FAIL: $*"; exit 1; }

out=$("$root/scripts/run" --help) || fail "scripts/run --help exited $?"
grep -q '^Usage: scripts/run' <<<"$out" || fail "scripts/run --help: $out"
grep -q -- '--keep' <<<"$out" || fail "scripts/run --help does not name --keep"
out=$("$root/scripts/test" --help) || fail "scripts/test --help exited $?"
grep -q '^Usage: scripts/test' <<<"$out" || fail "scripts/test --help: $out"

out=$(env -u DISPLAY -u WAYLAND_DISPLAY BW_BUILD_DIR=/nonexistent "$root/scripts/run" 2>&1)
rc=$?
[ "$rc" -eq 1 ] || fail "without a display scripts/run exited $rc: $out"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "more than one line: $out"
grep -q 'xvfb-run -a' <<<"$out" || fail "no xvfb-run form: $out"
[ ! -e /nonexistent ] || fail "it built something"
echo ok
