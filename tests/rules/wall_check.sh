#!/bin/bash
# The rules core's wall: every core source compiles against the core's include root alone, and a
# source there that includes the engine or the scene does not.
#   wall_check.sh CXX RULES_INCLUDE_ROOT SOURCE_DIR
set -u
cxx=$1 root=$2 src=$3
status=0
for f in "$src"/game/rules/*.cpp; do
  if ! "$cxx" -std=c++20 -fsyntax-only -I "$root" "$f"; then echo "the core's $(basename "$f") needs more than the core"; status=1; fi
done
probe=$(mktemp -d /tmp/tilora-wall-XXXXXX)
trap 'rm -rf "$probe"' EXIT
for inc in engine/core/Node.h game/play/GridManager.h game/common/Enums.h; do
  printf '#include "game/rules/Game.h"\n#include "%s"\n' "$inc" > "$probe/probe.cpp"
  if out=$("$cxx" -std=c++20 -fsyntax-only -I "$root" "$probe/probe.cpp" 2>&1); then
    echo "a core file could include $inc"; status=1
  elif ! grep -q "$inc: No such file" <<< "$out"; then
    echo "including $inc failed for another reason:"; echo "$out" | head -5; status=1
  fi
done
[ $status = 0 ] && echo "the core builds on itself alone; the engine and the scene are out of its reach"
exit $status
