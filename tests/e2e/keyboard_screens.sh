#!/usr/bin/env bash
# Every button of the home screen, its two popups and the pause panel, reached with the arrow
# keys alone and pressed with Return, each doing what a tap does; Escape closing popups and
# backing out; the ring hidden by a touch and shown again by a key; a game controller doing the same.
# Usage: keyboard_screens.sh /path/to/tilora
set -euo pipefail
TILORA="${1:?usage: $0 /path/to/tilora}"
DATA="$(mktemp -d)"
trap 'rm -rf "$DATA"' EXIT

TILORA_E2E_LIB="$(dirname "$0")/lib" python3 - "$TILORA" "$DATA" <<'PY'
import os, sys
sys.path.insert(0, os.environ["TILORA_E2E_LIB"])
from tilora_driver import Tilora, check

tilora, data = sys.argv[1], sys.argv[2]
game = Tilora(tilora, data, "--seed", "5")
send, ask, state, reach, press = game.send, game.ask, game.state, game.reach, game.press

send("frames 2")
s = state()
check(s["scene"] == "HomeScene" and s["focus"] is None, "home starts with no ring", s)

# Settings popup: music, sound, privacy, close, and Escape.
press("btnSetting")
check(state()["popup"] == "Home/PopupSetting", "Return on the settings button opens settings")
press("btnMusic")
check(ask("prefs").get("is_music_on") == 0, "Return on music switches it off")
press("btnSound")
check(ask("prefs").get("is_sound_on") == 0, "Return on sound switches it off")
press("btnPrivacy")
check(state()["opened"] is not None, "Return on privacy opens the privacy page")
press("btnClose")
check(state()["popup"] is None, "Return on close closes the popup")
press("btnSetting")
send("key Escape")
check(state()["popup"] is None, "Escape closes the settings popup")

# Rating popup: a star, Rate, and a choice thrown away by Escape.
press("btnRate")
check(state()["popup"] == "Home/PopupRating", "Return on rate opens the rating popup")
press("btnStar2")
press("btnRate")
check(ask("prefs").get("star_count") == 2 and state()["popup"] is None, "two stars rated are stored and close the popup")
press("btnRate")
press("btnStar5")
send("key Escape")
s = state()
check(s["popup"] is None and ask("prefs").get("star_count") == 2, "Escape closes rating and drops the unrated choice", s)

# Share, then a touch hides the ring and a key brings it back.
press("btnShare")
check(state()["share"] is not None, "Return on share shares")
send("tap 5 640")
check(state()["focus"] is None, "a touch hides the ring")
send("key Up")
check(state()["focus"] is not None, "a key shows it again")

# The same with a game controller: D-pad to the Time button, A to press it.
send("tap 5 640")
reach("btnTime", pad=True)
send("pad a")
send("frames 5")
s = state()
check(s["scene"] == "PlayScene" and s["mode"] == 1, "A on Time starts a Time game", s)

# Pause panel: Start pauses, the ring walks the panel and the bar; resume, music, home.
send("pad start")
send("frames 1")
check(state()["status"] == 1, "Start pauses")
press("btnResume")
check(state()["status"] == 0, "Return on the resume button resumes")
send("key P")
send("frames 1")
press("btnSound")
check(ask("prefs").get("is_sound_on") == 1, "the bar's sound switch works from the pause panel")
press("btnHome")
check(state()["scene"] == "HomeScene", "Return on home goes home")

# Bomb, then replay and the music switch from the pause panel, then Escape resumes.
press("btnBomb")
check(state()["mode"] == 2, "Return on Bomb starts a Bomb game")
send("key Escape")
press("btnReplay")
s = state()
check(s["scene"] == "PlayScene" and s["status"] == 0 and s["mode"] == 2, "Return on replay starts the game again", s)
send("key Escape")
press("btnMusic")
check(ask("prefs").get("is_music_on") == 1, "the bar's music switch works from the pause panel")
send("key Escape")
check(state()["status"] == 0, "Escape in the pause panel resumes")
send("key Escape")
press("btnHome")

# Last, the quit button ends the program the orderly way.
press("btnSetting")
reach("btnQuit")
send("key Return")
game.p.stdin.close()
check(game.p.wait(timeout=20) == 0, "Return on quit ends the program")
print("ok")
PY
