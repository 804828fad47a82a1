#!/usr/bin/env bash
# Installs the Debian packages Tilora needs to build, run and test, when any is missing.
# As root it runs apt-get itself; otherwise it prints the command to run.
# `tools/setup.sh --fuzz` adds clang and its sanitizer runtime, which only the fuzz command uses.
# `tools/setup.sh --web` adds the browser build: emscripten, Chromium for its tests, the Ogg and
# icon tools, Debian's source packages of the SDL family (a deb-src entry for the archive the
# machine already uses), builds those libraries into the web prefix (tools/web/prefix.sh),
# reused when it is current, and installs the browser tests' Playwright from tests/web's lock
# file into tests/web/node_modules (it drives Debian's Chromium: no browser of its own).
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
web=0
packages=(cmake g++ ninja-build pkg-config python3 libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
          nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-comfortaa fonts-dejavu-core
          xvfb xdotool curl libcurl4-openssl-dev libcpp-httplib-dev libsqlite3-dev libpq-dev postgresql libssl-dev libicu-dev)
for arg in "$@"; do
  case "$arg" in
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
    --web) web=1; packages+=(emscripten chromium vorbis-tools librsvg2-bin dpkg-dev)
           # npm comes with a nodejs of its own on some machines: Debian's only where there is none.
           command -v npm >/dev/null || packages+=(npm) ;;
    *) echo "usage: tools/setup.sh [--fuzz] [--web]" >&2; exit 2 ;;
  esac
done

# Source packages come from deb-src entries beside the machine's own deb entries (deb822 files
# and one-line lists alike), written into files of our own.
write_deb_src() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != /etc/apt/sources.list.d/tilora-deb-src.sources ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
         { deb = 0; src = 0
           for (i = 1; i <= NF; i++) if ($i ~ /^Types:/) { if ($i ~ /[[:space:]]deb([[:space:]]|$)/) deb = 1; if ($i ~ /deb-src/) src = 1 }
           if (deb && !src) { for (i = 1; i <= NF; i++) { if ($i ~ /^Types:/) print "Types: deb-src"; else if ($i !~ /^#/) print $i }; print "" } }' "$f"
  done >/etc/apt/sources.list.d/tilora-deb-src.sources
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && [ "$f" != /etc/apt/sources.list.d/tilora-deb-src.list ] || continue
    sed -n 's/^deb[[:space:]]/deb-src /p' "$f"
  done >/etc/apt/sources.list.d/tilora-deb-src.list
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
need_src=0
if [ "$web" -eq 1 ] && ! apt-cache showsrc libsdl2-mixer 2>/dev/null | grep -q '^Version:'; then need_src=1; fi

if [ ${#missing[@]} -gt 0 ] || [ "$need_src" -eq 1 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    [ ${#missing[@]} -gt 0 ] && { echo "Tilora needs these packages; install them with:" >&2; echo "  sudo apt-get install -y ${missing[*]}" >&2; }
    [ "$need_src" -eq 1 ] && echo "The web build needs deb-src entries for apt (run tools/setup.sh --web as root once)." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  [ "$need_src" -eq 1 ] && write_deb_src
  apt-get update -q
  [ ${#missing[@]} -gt 0 ] && apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ "$web" -eq 1 ]; then
  "$here/web/build_deps.sh"
  (cd "$here/../tests/web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
exit 0
