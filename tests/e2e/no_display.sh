#!/usr/bin/env bash
# Started where no display can show a window, the game says so in one line and exits with 1,
# instead of running unseen; headless still runs there.
# Usage: no_display.sh /path/to/tilora
set -uo pipefail
TILORA="${1:?usage: $0 /path/to/tilora}"
DATA="$(mktemp -d)"
trap 'rm -rf "$DATA"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

err="$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$TILORA" --data-dir "$DATA" 2>&1 >/dev/null)"
status=$?
[ "$status" -eq 1 ] || fail "with no display the exit status is 1, not $status"
[ "$(wc -l <<<"$err")" -eq 1 ] || fail "one line says why: $err"
grep -q 'DISPLAY' <<<"$err" && grep -q 'WAYLAND_DISPLAY' <<<"$err" && grep -q -- '--headless' <<<"$err" \
  || fail "the line names DISPLAY, WAYLAND_DISPLAY and --headless: $err"

out="$(printf 'frames 1\nstate\n' | env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$TILORA" --headless --data-dir "$DATA")" \
  || fail "headless runs without a display"
grep -q '"scene":"HomeScene"' <<<"$out" || fail "headless shows home: $out"
echo ok
