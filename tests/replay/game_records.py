# Seeds and records through the headless game: three fresh launches deal three different first
# trays; a game killed and resumed after every move deals, plays and records exactly what the same
# game played straight does; and the record of a game of each mode (Time with its ticks and a
# revive, the day's game) replays on the core, `tilora_sim replay`, to the score the game shows.
#   game_records.py TILORA TILORA_SIM
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "lib"))
from tilora_driver import Tilora  # noqa: E402

tilora, sim = sys.argv[1], sys.argv[2]
failures = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


def tray_of(state):
    return [None if p is None else (p["level"], p["id"], p["color"], p["angle"]) for p in state["tray"]]


def first_move(state):
    """The first drop that fits: slot by slot, column then row from the lowest."""
    size = state["grid"]["size"]
    taken = {(c[0], c[1]) for c in state["grid"]["cells"] if c[2] == 2}
    for slot, piece in enumerate(state["tray"]):
        if not piece or not piece["selectable"]:
            continue
        for x in range(size):
            for y in range(size):
                cells = [(x + bx, y + by) for bx, by in piece["blocks"]]
                if all(0 <= cx < size and 0 <= cy < size and (cx, cy) not in taken for cx, cy in cells):
                    return slot, x, y
    return None


def game(data, *flags):
    t = Tilora(tilora, data, *flags)
    t.send("frames 1")
    return t


def move(t, wait="frames 40"):
    s = t.state()
    m = first_move(s) if s["status"] == 0 else None
    if m is None:
        return False
    t.send("drag %d %d %d" % m)
    t.send(wait)
    return True


def replay(record):
    r = subprocess.run([sim, "replay", "-"], input=json.dumps(record, separators=(",", ":")), capture_output=True, text=True)
    if r.returncode != 0:
        return {"refused": r.stderr.strip()}
    return json.loads(r.stdout)


def end(t):
    t.p.stdin.close()  # end of input: the process ends at once, as if killed
    t.p.wait(timeout=60)


root = tempfile.mkdtemp(prefix="tilora-records-")
try:
    # Three fresh launches, no --seed, each a first game.
    trays = []
    for i in range(3):
        t = game(os.path.join(root, "fresh%d" % i), "--play", "classic")
        trays.append(tray_of(t.state()))
        end(t)
    check(len({json.dumps(x) for x in trays}) == 3, "three fresh launches deal three different first trays: %s" % trays)

    # The same seeded game straight, and killed and resumed after every move.
    moves = 25
    t = game(os.path.join(root, "straight"), "--seed", "5", "--play", "classic")
    for _ in range(moves):
        move(t)
    straight, straight_record = t.state(), t.ask("record")
    end(t)
    data = os.path.join(root, "resumed")
    for _ in range(moves):
        t = game(data, "--seed", "5", "--play", "classic")
        move(t)
        end(t)
    t = game(data, "--seed", "5", "--play", "classic")
    resumed, resumed_record = t.state(), t.ask("record")
    end(t)
    check(straight["score"] > 0 and resumed["score"] == straight["score"] and tray_of(resumed) == tray_of(straight)
          and resumed["grid"]["cells"] == straight["grid"]["cells"],
          "a game resumed after every move stands where the straight one does (score %d and %d, trays %s and %s, cells %s and %s)"
          % (straight["score"], resumed["score"], tray_of(straight), tray_of(resumed), straight["grid"]["cells"], resumed["grid"]["cells"]))
    check(resumed_record == straight_record, "and its record is the straight one's")
    r = replay(resumed_record)
    check(r.get("score") == straight["score"] and r.get("moves") == moves, "the resumed game's record replays to its score: %s" % r)

    # A record of each mode replays to the score the game shows.
    for mode, wait in (("classic", "frames 40"), ("bomb", "frames 40"), ("time", "wait 0.7"), ("daily", "frames 40")):
        t = game(os.path.join(root, mode), "--play", mode)
        for _ in range(12):
            if not move(t, wait):
                break
        s, record = t.state(), t.ask("record")
        end(t)
        r = replay(record)
        check(r.get("score") == s["score"] and record.get("mode") == mode, "%s: the record replays to the score shown (%s, shown %d)" % (mode, r, s["score"]))

    # Time to its end, the offer taken (a revive), a move more.
    t = game(os.path.join(root, "revive"), "--play", "time")
    move(t, "wait 0.7")
    t.send("wait 181")
    t.send("wait 3")
    t.send("click btnWatchVideo")
    t.send("wait 5.5")
    t.send("click btnCloseAd")
    t.send("frames 30")
    revived = t.state()
    move(t, "wait 0.7")
    s, record = t.state(), t.ask("record")
    end(t)
    r = replay(record)
    check(revived["status"] == 0 and "zz" in record["entries"] and r.get("score") == s["score"] and r.get("end") == "none",
          "Time with a revive: the record (ticks %s) replays to the score shown (%s, shown %d)" % (record.get("ticks"), r, s["score"]))
finally:
    shutil.rmtree(root, ignore_errors=True)

sys.exit(1 if failures else 0)
