# Sourced by scripts/test and scripts/run: installs the Debian packages the
# project needs when any is missing. apt-get update runs once, and only then.
BW_PACKAGES=(
  cmake ninja-build g++ pkg-config git python3
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-qpa-plugins libqt6svg6
  libcurl4-openssl-dev libssl-dev libsimpleini-dev qtkeychain-qt6-dev libsodium-dev libglib2.0-dev
  libcpp-httplib-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev libgumbo-dev
  clang libclang-rt-14-dev clang-format
  qt6-translations-l10n
  xvfb xauth fonts-noto-cjk x11-utils imagemagick libxcb1-dev libxcb-damage0-dev
  librsvg2-bin appstream desktop-file-utils dpkg-dev dbus-daemon
)

bw_install_packages() {
  local missing=()
  local p
  for p in "${BW_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures and builds the project in build/ (or $BW_BUILD_DIR), in
# $BW_JOBS jobs (default: one per processor).
bw_build() {
  local dir=${BW_BUILD_DIR:-$BW_ROOT/build}
  cmake -S "$BW_ROOT" -B "$dir" -G Ninja -DBW_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "${BW_JOBS:-$(nproc)}"
}
