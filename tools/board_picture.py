#!/usr/bin/env python3
"""The README's picture of today's board (docs/board.png): the real tilora-server on 127.0.0.1
with SQLite in a temporary folder, a few players' games of today played through the headless
driver and sent as players send them, then a phone-shaped game (390x844) that plays the day,
joins the board under a name typed into the name popup and shows its rank and the top rows.

Usage: tools/board_picture.py build/release/tilora build/release/server/tilora-server docs/board.png
"""
import datetime
import json
import os
import random
import secrets
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e", "lib"))
from tilora_driver import Tilora, check  # noqa: E402

# The players already on the board, each with its own way of playing (0: most lines, lowest row
# first; -1: most lines, highest row first; else a random player's seed); the picture's own
# player, who plays the second way, comes in among them.
PLAYERS = [("Ana", 0), ("Kofi", 11), ("Mei", 12), ("Marguerite-Anne", 13), ("Zoë", 14), ("Lukas", 15)]
NAME = "Sam"


def filled(s):
    return {(c[0], c[1]) for c in s["grid"]["cells"] if c[2] == 2}


def fits(blocks, ax, ay, occupied, n):
    return all(0 <= ax + dx < n and 0 <= ay + dy < n and (ax + dx, ay + dy) not in occupied for dx, dy in blocks)


def lines_after(blocks, ax, ay, occupied, n):
    cells = {(ax + dx, ay + dy) for dx, dy in blocks} | occupied
    return (sum(all((x, y) in cells for x in range(n)) for y in range(n)) +
            sum(all((x, y) in cells for y in range(n)) for x in range(n)))


def play_day(t, date, seed):
    """The day's game from the calendar, played out as PLAYERS says."""
    rng = random.Random(seed)
    t.send("date " + date)
    t.send("frames 1")
    t.send("click btnDaily")
    t.send("frames 30")
    t.send("click btnPlayDaily")
    t.send("frames 40")
    for _ in range(200):
        s = t.state()
        if s["status"] == 2:
            break
        if all(p is None for p in s["tray"]):
            t.send("frames 10")
            continue
        n, occupied = s["grid"]["size"], filled(s)
        moves = [(lines_after(p["blocks"], ax, ay, occupied, n), -ay, -ax, slot, ax, ay)
                 for slot, p in enumerate(s["tray"]) if p
                 for ax in range(n) for ay in range(n) if fits(p["blocks"], ax, ay, occupied, n)]
        check(moves, "a game still playing has a piece that fits", s)
        if seed == 0:
            move = max(moves)
        elif seed == -1:
            move = max(moves, key=lambda m: (m[0], -m[1], m[2]))
        else:
            move = rng.choice(moves)
        t.send("drag %d %d %d" % move[3:])
        t.send("frames 2")
    t.send("wait 3")
    t.send("frames 60")
    return t.state()


def main():
    tilora, server_bin, out = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="tilora-board-picture-")
    server = subprocess.Popen([server_bin, "--bind", "127.0.0.1", "--port", "0", "--db", "sqlite:" + os.path.join(work, "board.sqlite"),
                               "--limit-key", "0", "--limit-address", "0"], stdout=subprocess.PIPE, text=True)
    try:
        line = server.stdout.readline()
        check(line.startswith("listening on http://127.0.0.1:"), "the server starts: " + line)
        base = line.split(" ", 2)[2].strip().rstrip("/")
        date = datetime.date.today().isoformat()

        for i, (name, seed) in enumerate(PLAYERS):
            t = Tilora(tilora, os.path.join(work, "player%d" % i), "--seed", str(100 + i))
            t.send("frames 1")
            play_day(t, date, seed)
            record = t.ask("record")
            t.quit()
            body = json.dumps({"player": secrets.token_hex(16), "name": name, "record": record}).encode()
            req = urllib.request.Request(base + "/api/daily/%s/games" % date, data=body, method="POST",
                                         headers={"Content-Type": "application/json"})
            with urllib.request.urlopen(req, timeout=10) as r:
                print(name, json.loads(r.read()))

        t = Tilora(tilora, os.path.join(work, "me"), "--seed", "7", "--size", "390x844", "--board-server", base)
        t.send("frames 1")
        s = play_day(t, date, -1)
        check(t.ask("find btnJoinBoard")["active"], "the card offers to join the board", s)
        t.send("click btnJoinBoard")
        t.send("wait 0.5")
        for _ in range(16):
            t.send("key Backspace")
        t.send("type " + NAME)
        t.send("click btnOK")
        # The game goes, the rank comes back, the day's rows are asked again and come.
        for _ in range(60):
            t.send("wait 0.25")
            title = t.ask("find txtBoardTitle")["text"]
            rows = t.ask("find txtName")
            if "#" in title and rows["active"] and t.state()["scene"] == "PlayScene":
                break
            time.sleep(0.05)
        check("#" in title, "the card shows the rank: " + title)
        t.send("wait 1")
        t.send("screen " + os.path.abspath(out))
        t.quit()
    finally:
        server.terminate()
        server.wait(timeout=20)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
