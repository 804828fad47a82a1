#!/usr/bin/env bash
# The real window under a virtual X server: a piece lifted and dropped with the mouse, the window
# closed through the window manager's close (WM_DELETE_WINDOW), the game started again, and the
# game found again: the restarted window shows it and saves it unchanged, and a headless run on
# the same data folder restores that board and score.
# Usage: window_restart.sh /path/to/tilora [screenshot.png]   (exit 77: no Xvfb or xdotool here)
set -euo pipefail
TILORA="${1:?usage: $0 /path/to/tilora [screenshot.png]}"
SHOT="${2:-}"
HERE="$(cd "$(dirname "$0")" && pwd)"
for tool in Xvfb xdotool python3; do command -v "$tool" >/dev/null || { echo "skip: $tool is missing"; exit 77; }; done

WORK="$(mktemp -d)"
XVFB_PID=""
GAME_PID=""
cleanup() {
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# Xvfb picks a free display itself and tells it on the pipe.
exec 5<> <(:)
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
read -r -t 10 DISPLAY_NUMBER <&5 || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$DISPLAY_NUMBER" SDL_AUDIODRIVER=dummy
DATA="$WORK/data"
mkdir -p "$DATA"

fail() { echo "FAIL: $*"; exit 1; }

start_window() {
  "$TILORA" --data-dir "$DATA" --seed 5 --play classic >"$WORK/window.log" 2>&1 &
  GAME_PID=$!
  WID=""
  for _ in $(seq 100); do
    WID=$(xdotool search --onlyvisible --pid "$GAME_PID" 2>/dev/null | head -1 || true)
    [ -n "$WID" ] && break
    sleep 0.1
  done
  [ -n "$WID" ] || fail "no window appeared"
  sleep 1.5  # the first frames: the pieces slide into the tray
  eval "$(xdotool getwindowgeometry --shell "$WID")"
}
# Where the middle tray piece and a cell low in the board are in the window: the game draws at
# the window's own size, so a headless run of the same seed at that size lays out the same screen.
probe() {
  read -r TRAY_X TRAY_Y CELL_X CELL_Y < <(printf 'frames 30\nfind PanelPuzzleTaskbar\nfind 4-3\n' |
    "$TILORA" --headless --size "${WIDTH}x${HEIGHT}" --data-dir "$WORK/probe" --seed 5 --play classic |
    python3 -c 'import json,sys; a,b=[json.loads(l) for l in sys.stdin]; print(a["x"],a["y"],b["x"],b["y"])')
}
at() { python3 -c "print(int($X + $1), int($Y + $2))"; }

close_window() {
  python3 "$HERE/wm_close.py" "$WID"
  for _ in $(seq 100); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$GAME_PID" 2>/dev/null && fail "the window's close did not end the game"
  wait "$GAME_PID" || fail "the game exited with status $? on the window's close"
  GAME_PID=""
}

saved() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1])).get("pref_classical",""))' "$DATA/prefs.json"; }

# First run: lift the middle piece, carry it over the board in a few moves, drop it.
start_window
probe
read -r FX FY < <(at "$TRAY_X" "$TRAY_Y")
read -r TX TY < <(at "$CELL_X" "$CELL_Y")
xdotool mousemove "$FX" "$FY"
sleep 0.2
xdotool mousedown 1
for i in 1 2 3 4 5 6; do
  xdotool mousemove $((FX + (TX - FX) * i / 6)) $((FY + (TY - FY) * i / 6))
  sleep 0.08
done
sleep 0.3
xdotool mouseup 1
sleep 1
close_window
FIRST="$(saved)"
python3 - "$FIRST" <<'PY' || fail "the first run saved no game with the dropped piece: $FIRST"
import json, sys
d = json.loads(sys.argv[1])
assert d["totalScore"] > 0 and d["listBlock"] and len(d["listPuzzle"]) == 3
PY

# Second run: the same game comes back; closing saves it as it was.
start_window
if [ -n "$SHOT" ] && command -v import >/dev/null; then import -window "$WID" "$SHOT" 2>/dev/null || true; fi
close_window
SECOND="$(saved)"
[ "$FIRST" = "$SECOND" ] || fail "the restarted window saved another game: $SECOND (was $FIRST)"

# And the game restores it: board and score as saved.
STATE=$(printf 'frames 1\nstate\n' | "$TILORA" --headless --data-dir "$DATA" --play classic)
python3 - "$FIRST" "$STATE" <<'PY' || fail "the restored game differs from the saved one"
import json, sys
saved, state = json.loads(sys.argv[1]), json.loads(sys.argv[2])
cells = sorted((b["x"], b["y"], b["blockColor"]) for b in saved["listBlock"])
shown = sorted((c[0], c[1], c[3]) for c in state["grid"]["cells"] if c[2] == 2)
assert state["score"] == saved["totalScore"], (state["score"], saved["totalScore"])
assert cells == shown, (cells, shown)
PY
echo "ok: dropped with the mouse, closed by the window manager's close, restarted, game found again (score $(python3 -c 'import json,sys;print(json.loads(sys.argv[1])["totalScore"])' "$FIRST"))"
