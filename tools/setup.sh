#!/usr/bin/env bash
# Installs the Debian packages Tilora needs to build, run and test, when any is missing.
# As root it runs apt-get itself; otherwise it prints the command to run.
# `tools/setup.sh --fuzz` adds clang and its sanitizer runtime, which only the fuzz command uses.
set -eu
packages=(cmake g++ ninja-build pkg-config python3 libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
          nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-comfortaa fonts-dejavu-core
          xvfb xdotool)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "Tilora needs these packages; install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
