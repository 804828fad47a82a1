#!/usr/bin/env bash
# A whole Classic game played with keys only, against the same game played with drags: on the
# same seed, a keyboard player choosing the same drops as a finger reaches the same board and
# the same score. The keyboard game starts from the home screen, and ends there through the
# game-over screen's buttons, by keys too.
# Usage: keyboard_game.sh /path/to/tilora [seed]
set -euo pipefail
TILORA="${1:?usage: $0 /path/to/tilora [seed]}"
SEED="${2:-11}"
DATA="$(mktemp -d)"
trap 'rm -rf "$DATA"' EXIT

TILORA_E2E_LIB="$(dirname "$0")/lib" python3 - "$TILORA" "$DATA" "$SEED" <<'PY'
import os, sys
sys.path.insert(0, os.environ["TILORA_E2E_LIB"])
from tilora_driver import Tilora, check

tilora, data, seed = sys.argv[1], sys.argv[2], sys.argv[3]

def filled(s):
    return {(c[0], c[1]) for c in s["grid"]["cells"] if c[2] == 2}

def ghosts(s):
    return {(c[0], c[1]) for c in s["grid"]["cells"] if c[2] == 1}

def fits(blocks, ax, ay, occupied, n):
    return all(0 <= ax + dx < n and 0 <= ay + dy < n and (ax + dx, ay + dy) not in occupied for dx, dy in blocks)

def choose(s):
    """The first selectable piece's lowest, leftmost fit: the same choice for both players."""
    n, occupied = s["grid"]["size"], filled(s)
    for slot, piece in enumerate(s["tray"]):
        if piece and piece["selectable"]:
            for ay in range(n):
                for ax in range(n):
                    if fits(piece["blocks"], ax, ay, occupied, n):
                        return slot, ax, ay, piece["blocks"]
    return None

def key_drop(game, slot, ax, ay, blocks, n):
    """1/2/3 lifts, the arrows walk the first block to (ax, ay) from the corner, Return drops."""
    game.send("key %d" % (slot + 1))
    s = game.state()
    check(s["tray"][slot]["held"], "key %d lifts the piece of slot %d" % (slot + 1, slot), s)
    for _ in range(n):
        game.send("key Left")
        game.send("key Down")
    # Pulled against the corner, the first block sits as far left and low as the piece allows.
    x, y = -min(dx for dx, _ in blocks), -min(dy for _, dy in blocks)
    for _ in range(ax - x):
        game.send("key Right")
    for _ in range(ay - y):
        game.send("key Up")
    s = game.state()
    want = {(ax + dx, ay + dy) for dx, dy in blocks}
    check(ghosts(s) == want, "the ghost shows where the piece will land", s)
    game.send("key Return")

def play(keys):
    game = Tilora(tilora, data + ("/keys" if keys else "/drag"), "--seed", seed,
                  *([] if keys else ["--play", "classic"]))
    game.send("frames 2")
    if keys:
        game.press("btnClassic")
    s = game.state()
    check(s["scene"] == "PlayScene" and s["mode"] == 0, "a Classic game is on", s)
    n, moves = s["grid"]["size"], 0
    while s["status"] != 2:
        move = choose(s)
        if move is None:
            game.send("wait 3")
            s = game.state()
            break
        slot, ax, ay, blocks = move
        if keys:
            key_drop(game, slot, ax, ay, blocks, n)
        else:
            game.send("drag %d %d %d" % (slot, ax, ay))
        s = game.state()
        if s["effect"]:
            game.send("wait 1.5")  # the clearing ends: only then can the next piece be lifted
            s = game.state()
        moves += 1
        check(moves < 400, "the game ends", s)
    check(s["status"] == 2 and moves >= 5, "a real game was played to its end", s)
    game.send("wait 3")
    # The first end offers a continue: declined, then the interstitial that follows the game-over
    # screen's opening closed.
    for button in ("btnClose", "btnCloseAd"):
        if button == "btnCloseAd":
            game.send("wait 1.6")
        if keys:
            game.press(button)
        else:
            game.send("click " + button)
    return game, moves, s

drag_game, drag_moves, drag_end = play(keys=False)
drag_game.quit()
key_game, key_moves, key_end = play(keys=True)
check(key_moves == drag_moves and key_end["score"] == drag_end["score"] and filled(key_end) == filled(drag_end),
      "keys and drags make the same game (%d moves, score %d; drags: %d moves, score %d)"
      % (key_moves, key_end["score"], drag_moves, drag_end["score"]), key_end)

# The game-over screen by keys: share, then Escape backs out home.
key_game.press("btnShare")
check(key_game.state()["share"] is not None, "Return on the game-over share button shares")
key_game.send("key Escape")
key_game.send("frames 5")
check(key_game.state()["scene"] == "HomeScene", "Escape on the game-over screen goes home")
check(key_game.quit() == 0, "the keyboard game ran without a failing command")
print("ok: %d moves, score %d" % (key_moves, key_end["score"]))
PY
