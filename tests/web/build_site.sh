#!/usr/bin/env bash
# Builds the browser site (build/web/site) from this tree for the browser tests: the web preset,
# at most six compile jobs.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
