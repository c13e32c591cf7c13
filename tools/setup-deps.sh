#!/usr/bin/env bash
# Installs every Debian package the project needs. The one list of packages.
# Idempotent: installs only what is missing, and refreshes the package lists
# only when something must be installed.
set -euo pipefail

PACKAGES=(
  # toolchain
  cmake ninja-build g++ pkg-config
  # compiler cache: a warm machine rebuilds only what changed (CMakeLists.txt)
  ccache
  # a fast linker for the many sanitizer links (cmake/ProjectOptions.cmake; lld
  # or the default linker serve where it is missing)
  mold
  # OpenGL ES 1.1 through Mesa/EGL, headless and windowed
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libsdl2-dev libsdl2-mixer-dev xvfb xauth
  # window tests read the window and move the mouse through the X server
  libx11-dev libxtst-dev
  # images and text
  libpng-dev libjpeg-dev libcairo2-dev libpango1.0-dev libfreetype-dev libfontconfig-dev
  fonts-dejavu-core fonts-wqy-microhei
  # the web view's HTML layout (litehtml, over the gumbo parser)
  liblitehtml-dev libgumbo-dev
  # data, network and crypto
  zlib1g-dev libxml2-dev uthash-dev nettle-dev libcurl4-openssl-dev libcpp-httplib-dev libsqlite3-dev
  # tests and benchmarks (nlohmann-json: the benchmark's reference JSON reader;
  # strace: the drawing process's test watches which files it opens; procps:
  # the run command's test stops the game it started with pkill)
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev strace procps
  # the format check (tools/check-format.sh)
  clang-format
  # fuzzing: clang with its libFuzzer runtime (the fuzz preset)
  clang libclang-rt-14-dev
  # test sounds are made at build time (a tone from sox, encoded to mp3 by lame)
  sox lame
  # the art and sound kit (tools/artgen): Debian's python3 with cairo, numpy and PIL
  python3 python3-cairo python3-numpy python3-pil
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#PACKAGES[@]} packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
