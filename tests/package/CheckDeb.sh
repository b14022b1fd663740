#!/usr/bin/env bash
# Makes the .deb from the build tree $1 (sources $2) with CPack and checks that
# it holds exactly the installed files, at /usr, with the runtime libraries
# as dependencies; that its copyright, changelog, manual page and metainfo
# pass their checks; and that nothing it depends on or recommends brings a
# terminal program or a text browser. Skipped (77) where the packaging tools
# are missing.
set -euo pipefail
build=$1 src=$2
for tool in cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog groff appstreamcli desktop-file-validate; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; exit 1; }
debs=("$out"/bidwarden_*.deb)
[ -f "${debs[0]}" ] || { echo "no bidwarden_*.deb made"; ls "$out"; exit 1; }
deb=${debs[0]}

expected=$(
  {
    echo ./usr/bin/bidwarden
    echo ./usr/share/applications/Bidwarden.desktop
    echo ./usr/share/metainfo/org.bidwarden.bidwarden.metainfo.xml
    echo ./usr/share/doc/bidwarden/copyright
    echo ./usr/share/doc/bidwarden/changelog.gz
    echo ./usr/share/man/man1/bidwarden.1.gz
    echo ./usr/share/icons/hicolor/scalable/apps/bidwarden.svg
    for s in 48 128 256; do echo ./usr/share/icons/hicolor/${s}x${s}/apps/bidwarden.png; done
    if [ -d "$src/share" ]; then
      (cd "$src/share" && find . -type f | sed 's|^\./|./usr/share/bidwarden/|')
    fi
  } | sort
)
actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
if [ "$expected" != "$actual" ]; then
  echo "file list differs (- expected, + in the package):"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi

status=0
mode=$(dpkg-deb -c "$deb" | awk '$6 == "./usr/bin/bidwarden" { print $1 }')
[ "$mode" = "-rwxr-xr-x" ] || { echo "bidwarden is $mode, not executable"; status=1; }

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6network6 libqt6svg6 libqt6dbus6 libcurl4 libsodium23 libqt6keychain1 libc6; do
  grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || { echo "Depends lacks $lib: $depends"; status=1; }
done
[ "$(dpkg-deb -f "$deb" Package)" = bidwarden ] || { echo "package name is not bidwarden"; status=1; }

# The packaged binary carries no path into the build tree.
mkdir "$out/x"
dpkg-deb -x "$deb" "$out/x"
if readelf -d "$out/x/usr/bin/bidwarden" | grep -Eq 'R(UN)?PATH'; then
  echo "the packaged binary has an RPATH:"; readelf -d "$out/x/usr/bin/bidwarden" | grep -E 'R(UN)?PATH'; status=1
fi

version=$(dpkg-deb -f "$deb" Version)
doc=$out/x/usr/share/doc/bidwarden
# Debian policy: a machine-readable copyright file, the changelog and the
# manual page compressed with gzip -9 and no name or time stamp in them.
head -n 1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  { echo "copyright is not in the machine-readable format"; status=1; }
grep -q '^License: ' "$doc/copyright" || { echo "copyright names no licence"; status=1; }
for gz in "$doc/changelog.gz" "$out/x/usr/share/man/man1/bidwarden.1.gz"; do
  gzip -t "$gz" || { echo "$gz is not gzip"; status=1; continue; }
  # Byte 3: flags (no FNAME); bytes 4-7: no time; byte 8: 2, the best compression.
  header=$(od -An -tx1 -N9 "$gz" | tr -d ' \n')
  [ "${header:6:10}" = 0000000000 ] && [ "${header:16:2}" = 02 ] ||
    { echo "$(basename "$gz") is not made with gzip -9n (header $header)"; status=1; }
done
zcat "$doc/changelog.gz" >"$out/changelog"
logged=$(dpkg-parsechangelog -l "$out/changelog" -S Version 2>&1) ||
  { echo "changelog does not parse: $logged"; status=1; }
[ "$logged" = "$version" ] || { echo "changelog's last version is $logged, the package's $version"; status=1; }
zcat "$out/x/usr/share/man/man1/bidwarden.1.gz" >"$out/bidwarden.1"
warnings=$(groff -man -ww -z "$out/bidwarden.1" 2>&1)
[ -z "$warnings" ] || { echo "the manual page has warnings:"; echo "$warnings"; status=1; }
for section in NAME SYNOPSIS OPTIONS FILES; do
  grep -q "^\.SH $section" "$out/bidwarden.1" || { echo "the manual page has no $section"; status=1; }
done

# The metainfo as installed: valid to the pedantic checks, its id lower-case
# reverse-DNS, the project's licence, a screenshot, this version released.
metainfo=$out/x/usr/share/metainfo/org.bidwarden.bidwarden.metainfo.xml
appstreamcli validate --pedantic --no-net "$metainfo" >"$out/appstream.log" 2>&1 ||
  { cat "$out/appstream.log"; status=1; }
grep -Eq 'pedantic|warning|error|info' "$out/appstream.log" &&
  { echo "appstreamcli has remarks:"; cat "$out/appstream.log"; status=1; }
grep -Eq '<id>[a-z0-9]+(\.[a-z0-9_-]+)+</id>' "$metainfo" || { echo "metainfo id is not lower-case reverse-DNS"; status=1; }
grep -q '<project_license>[^<]' "$metainfo" || { echo "metainfo names no project licence"; status=1; }
grep -Eq '<image[^>]*>https://[^<]+\.png</image>' "$metainfo" || { echo "metainfo has no screenshot image"; status=1; }
grep -q "<release version=\"$version\"" "$metainfo" || { echo "metainfo has no release $version"; status=1; }
desktop-file-validate "$out/x/usr/share/applications/Bidwarden.desktop" | grep -v '^.*: hint: ' |
  grep . && { echo "the desktop entry does not validate"; status=1; }

# Nothing the package depends on or recommends (all the way down, every
# alternative) asks for a terminal emulator or a web browser: on a machine
# without a desktop, xdg-open would open a page in a text browser in one.
if [ -n "$(apt-cache pkgnames libqt6core 2>/dev/null)" ]; then
  wanted=$(for field in Depends Recommends; do dpkg-deb -f "$deb" "$field"; echo; done |
           tr ',|' '\n\n' | sed -E 's/\(.*\)//; s/[[:space:]]//g' | grep . | sort -u)
  # shellcheck disable=SC2086
  pulled=$(apt-cache depends --recurse --no-suggests --no-conflicts --no-breaks --no-replaces \
             --no-enhances $wanted 2>/dev/null |
           awk '/^[^ <]/ { pkg = $1 } /^ .*<(x-terminal-emulator|www-browser)>/ { print pkg }' |
           sort -u)
  if [ -n "$pulled" ]; then
    echo "these ask for a terminal emulator or a browser:" $pulled; status=1
  else
    echo "Depends and Recommends: $(wc -w <<<"$wanted") packages, none brings a terminal or a browser"
  fi
else
  echo "no package lists: the dependency check is skipped"
fi

[ $status -eq 0 ] && echo "$(basename "$deb"): $(wc -l <<<"$actual") files, Depends: $depends"
exit $status
