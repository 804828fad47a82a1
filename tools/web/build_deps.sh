#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2, SDL2_image, FreeType, SDL2_ttf, SDL2_mixer)
# with emscripten, static, from Debian's own source packages, into a prefix outside the build folder.
# A prefix that was built from the same source versions is reused as it is.
# Usage: tools/web/build_deps.sh [PREFIX]   (default: tools/web/prefix.sh's answer)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
prefix="${1:-$("$here/prefix.sh")}"
jobs="${TILORA_WEB_JOBS:-$(nproc)}"
[ "$jobs" -gt 6 ] && jobs=6
# Raise when the build steps below change, so that prefixes built the old way are rebuilt.
recipe=1
sources=(libsdl2 libsdl2-image freetype libsdl2-ttf libsdl2-mixer)

# The source versions apt offers now: the prefix is current when it was built from these.
wanted=""
for s in "${sources[@]}"; do
  v="$(apt-cache showsrc "$s" 2>/dev/null | awk '/^Version:/ {print $2; exit}')"
  if [ -z "$v" ]; then
    echo "build_deps: apt knows no source package $s (tools/setup.sh --web adds the deb-src entries)" >&2
    exit 1
  fi
  wanted+="$s $v"$'\n'
done
wanted+="emscripten $(emcc -dumpversion 2>/dev/null)"$'\n'
wanted+="recipe $recipe"$'\n'
if [ -f "$prefix/tilora-deps.txt" ] && [ "$(cat "$prefix/tilora-deps.txt")" = "${wanted%$'\n'}" ]; then
  echo "build_deps: $prefix is up to date"
  exit 0
fi

# emcc's JavaScript tools load Debian's node modules (acorn and friends) from here.
export NODE_PATH=/usr/share/nodejs
work="$(mktemp -d "${TMPDIR:-/tmp}/tilora-web-deps.XXXXXX")"
[ -n "${TILORA_WEB_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"
mkdir -p "$prefix"
cd "$work"
echo "build_deps: fetching ${sources[*]} (apt-get source)"
apt-get source -q --download-only "${sources[@]}" >/dev/null
for dsc in ./*.dsc; do dpkg-source -x --skip-patches "$dsc" >/dev/null 2>&1 || dpkg-source -x "$dsc" >/dev/null; done

src() { find "$work" -maxdepth 1 -type d -name "$1-[0-9]*" | head -n1; }
build() {  # NAME SOURCE-DIR CMAKE-ARGS...
  local name="$1" dir="$2"
  shift 2
  echo "build_deps: building $name"
  emcmake cmake -S "$dir" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="-O2" "$@" >"$work/$name.log" 2>&1 || { tail -40 "$work/$name.log" >&2; exit 1; }
  cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 || { tail -40 "$work/$name.log" >&2; exit 1; }
  cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 || { tail -40 "$work/$name.log" >&2; exit 1; }
}

build sdl2 "$(src libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON
# Images: stb_image for PNG and JPEG, the built-in SVG rasteriser and PNG writer; no other codec.
build sdl2-image "$(src libsdl2-image)" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_GIF=OFF \
  -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNM=OFF \
  -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF \
  -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
build freetype "$(src freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON
build sdl2-ttf "$(src libsdl2-ttf)" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
# Sound: WAV and Ogg Vorbis (the mixer's own stb_vorbis); nothing else.
build sdl2-mixer "$(src libsdl2-mixer)" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF

# The JSON library is header-only: Debian's headers, beside the others.
cp -r /usr/include/nlohmann "$prefix/include/"

printf '%s' "${wanted%$'\n'}" >"$prefix/tilora-deps.txt"
echo "build_deps: done, in $prefix"
