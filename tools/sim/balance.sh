#!/bin/bash
# The balance table and its picture: tilora_sim over GAMES games (default 10,000) per mode and
# policy on every core, then the score distribution per mode drawn by gnuplot (Debian's
# gnuplot-nox) into docs/balance.png.
#   tools/sim/balance.sh [BUILD_DIR] [GAMES]
set -eu
cd "$(dirname "$0")/../.."
build=${1:-build/release}
games=${2:-10000}
"$build/tools/sim/tilora_sim" table --games "$games" --jobs "$(nproc)" --out docs
command -v gnuplot > /dev/null || { echo "gnuplot is needed for the picture: apt-get install gnuplot-nox"; exit 1; }
gnuplot tools/sim/balance.gp
echo "drew docs/balance.png"
