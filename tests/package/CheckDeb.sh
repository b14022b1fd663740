#!/usr/bin/env bash
# Makes the .deb from the build tree $1 (sources $2) with CPack and checks that
# it holds exactly the installed files, at /usr, with the runtime libraries
# as dependencies. Skipped (77) where the packaging tools are missing.
set -euo pipefail
build=$1 src=$2
for tool in cpack dpkg-deb dpkg-shlibdeps; do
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
    echo ./usr/share/metainfo/org.bidwarden.Bidwarden.metainfo.xml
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
[ $status -eq 0 ] && echo "$(basename "$deb"): $(wc -l <<<"$actual") files, Depends: $depends"
exit $status
