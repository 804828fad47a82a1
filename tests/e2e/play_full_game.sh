#!/usr/bin/env bash
# A whole Classic game through the headless driver: a greedy player drags tray pieces onto the
# board until no piece fits anywhere, checking the board, the score and the end on the way.
# Usage: play_full_game.sh /path/to/tilora [seed]
set -euo pipefail
TILORA="${1:?usage: $0 /path/to/tilora [seed]}"
SEED="${2:-7}"
DATA="$(mktemp -d)"
trap 'rm -rf "$DATA"' EXIT

python3 - "$TILORA" "$DATA" "$SEED" <<'PY'
import json, subprocess, sys

tilora, data, seed = sys.argv[1], sys.argv[2], sys.argv[3]
p = subprocess.Popen([tilora, "--headless", "--data-dir", data, "--seed", seed, "--play", "classic"],
                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

def send(cmd):
    p.stdin.write(cmd + "\n")
    p.stdin.flush()

def ask(cmd):
    send(cmd)
    line = p.stdout.readline()
    if not line:
        sys.exit("tilora ended while answering " + cmd)
    if line.startswith("error:"):
        sys.exit(cmd + " -> " + line.strip())
    return line

def state():
    return json.loads(ask("state"))

def fail(why, s):
    print("FAIL:", why)
    print(json.dumps(s)[:2000])
    sys.exit(1)

def filled(s):
    return {(c[0], c[1]) for c in s["grid"]["cells"] if c[2] == 2}

def fits(blocks, ax, ay, occupied, n):
    for dx, dy in blocks:
        x, y = ax + dx, ay + dy
        if x < 0 or y < 0 or x >= n or y >= n or (x, y) in occupied:
            return False
    return True

def full_lines(cells, occupied, n):
    rows = {y for _, y in cells}
    cols = {x for x, _ in cells}
    return ([r for r in rows if all((x, r) in occupied for x in range(n))] +
            [c for c in cols if all((c, y) in occupied for y in range(n))])

send("frames 30")
s = state()
if s["scene"] != "PlayScene" or s["mode"] != 0 or s["status"] != 0 or s["life"] != 2:
    fail("a new Classic game starts playing with two lives", s)
n = s["grid"]["size"]
if n != 10 or s["grid"]["cells"]:
    fail("a new Classic board is 10 x 10 and empty", s)
if s["audio"]["playing"] != ["Music/Game Play Music"]:
    fail("a game started at once plays the game's music, as one started from home does", s)

moves = 0
lines_cleared = 0
while True:
    s = state()
    if s["status"] == 2:
        break
    occupied = filled(s)
    # Best move: the one clearing the most lines, then the lowest, leftmost spot.
    best = None
    for slot, piece in enumerate(s["tray"]):
        if piece is None or not piece["selectable"]:
            continue
        for ay in range(n):
            for ax in range(n):
                if not fits(piece["blocks"], ax, ay, occupied, n):
                    continue
                cells = [(ax + dx, ay + dy) for dx, dy in piece["blocks"]]
                k = len(full_lines(cells, occupied | set(cells), n))
                key = (-k, ay, ax)
                if best is None or key < best[0]:
                    best = (key, slot, ax, ay, cells, k, len(piece["blocks"]))
    # A selectable piece always has a place: the tray marks exactly the pieces that fit.
    any_fit = any(fits(pc["blocks"], x, y, occupied, n) for pc in s["tray"] if pc
                  for x in range(n) for y in range(n))
    for pc in s["tray"]:
        if pc and pc["selectable"] != any(fits(pc["blocks"], x, y, occupied, n) for x in range(n) for y in range(n)):
            fail("a piece is selectable exactly when it fits somewhere", s)
    if best is None:
        if any_fit:
            fail("no selectable piece although one fits", s)
        send("wait 3")
        s = state()
        if s["status"] != 2:
            fail("with no piece left to place the game ends", s)
        break
    _, slot, ax, ay, cells, k, size = best
    before = s["score"]
    send("drag %d %d %d" % (slot, ax, ay))
    s = state()
    after = filled(s)
    if k == 0:
        if after != occupied | set(cells):
            fail("a drop without lines fills exactly the piece's cells (slot %d at %d,%d: missing %s, extra %s)"
                 % (slot, ax, ay, sorted((occupied | set(cells)) - after), sorted(after - (occupied | set(cells)))), s)
    else:
        if not s["effect"]:
            fail("a drop completing lines starts the clearing", s)
        send("wait 1.5")
        s = state()
        if s["effect"]:
            fail("a clearing ends", s)
        lines_cleared += k
    gained = s["score"] - before
    expected = size + ([0, 10, 100, 300, 500, 700, 900][k] if k <= 6 else 900)
    # Rockets clear cells without scoring, so a move scores exactly its blocks and lines.
    if gained != expected:
        fail("move %d scores %d, expected %d" % (moves, gained, expected), s)
    moves += 1
    if moves > 2000:
        fail("the game never ends", s)

send("wait 3")
s = state()
if s["status"] != 2:
    fail("the game is over", s)
# The first end offers a continue (one of the two spent); declining it shows the game-over screen.
offer = json.loads(ask("find btnWatchVideo"))
if s["life"] != 1 or not offer["active"]:
    fail("the first end offers to continue", s)
send("click btnClose")
if moves < 5 or s["score"] <= 0:
    fail("a real game was played", s)
# Nothing in the tray fits the final board.
occupied = filled(s)
for pc in s["tray"]:
    if pc and any(fits(pc["blocks"], x, y, occupied, n) for x in range(n) for y in range(n)):
        fail("the game ended while a piece still fits", s)
reason = json.loads(ask("find txtReason"))
if not reason["found"] or not reason["active"] or reason.get("text") != "No Move !!!":
    fail("the reason banner shows No Move !!!", reason)
send("quit")
p.wait(timeout=20)
print("ok: %d moves, %d lines, score %d, level %d" % (moves, lines_cleared, s["score"], s["level"]))
PY
