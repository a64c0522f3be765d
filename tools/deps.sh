# Debian packages the build, the program and the tests use; sourced by the
# run and test commands. As root the missing ones are installed, otherwise
# the one apt-get line to run is printed and the caller stops.
QUOR_BUILD_PACKAGES="g++ cmake make pkg-config libgl1-mesa-dev libglu1-mesa-dev freeglut3-dev libsoil-dev libx11-dev libcsv-dev nlohmann-json3-dev libfreetype-dev libpng-dev libegl-dev libegl1-mesa-dev"
QUOR_RUN_PACKAGES="libgl1-mesa-dri libegl-mesa0 zenity xdg-utils fonts-dejavu-core ffmpeg xplanet-images"
QUOR_TEST_PACKAGES="googletest libgtest-dev libbenchmark-dev xvfb xauth x11-utils xdotool imagemagick clang libclang-rt-14-dev python3-pandas python3-numpy x11-apps clang-format"

quor_missing_packages() {
  local missing=""
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
      || missing="$missing $package"
  done
  echo "$missing"
}

# quor_ensure_packages PACKAGE...: returns non-zero when packages are missing
# and cannot be installed by this user.
quor_ensure_packages() {
  local missing
  missing=$(quor_missing_packages "$@")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing:$missing"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
    return $?
  fi
  echo "Missing packages. Run:"
  echo "  sudo apt-get install -y$missing"
  return 1
}
