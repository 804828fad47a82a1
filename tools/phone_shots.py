#!/usr/bin/env python3
"""The README's phone pictures, upright (390x844) and on its side (844x390), through the headless
driver's `screen`: the home screen, a game under way, the continue offer, its rewarded video
counting down and the daily result card.

Usage: tools/phone_shots.py build/release/tilora [docs]
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e", "lib"))
from tilora_driver import Tilora, check  # noqa: E402

SHAPES = {"portrait": "390x844", "landscape": "844x390"}


def filled(s):
    return {(c[0], c[1]) for c in s["grid"]["cells"] if c[2] != 0}


def best_move(s):
    """The move that clears the most lines, then the lowest row: a fair player's."""
    n = s["grid"]["size"]
    occupied = filled(s)
    best = None
    for slot, p in enumerate(s["tray"]):
        if p is None or not p["selectable"]:
            continue
        for ax in range(n):
            for ay in range(n):
                cells = {(ax + dx, ay + dy) for dx, dy in p["blocks"]}
                if any(not (0 <= x < n and 0 <= y < n) or (x, y) in occupied for x, y in cells):
                    continue
                after = cells | occupied
                lines = sum(all((x, y) in after for x in range(n)) for y in range(n)) + \
                    sum(all((x, y) in after for y in range(n)) for x in range(n))
                key = (lines, -ay, -ax)
                if best is None or key > best[0]:
                    best = (key, slot, ax, ay)
    return best


def play(t, moves):
    """Plays up to `moves` moves while the game runs; True when it is still running."""
    for _ in range(moves):
        s = t.state()
        if s["status"] != 0:
            return False
        m = best_move(s)
        if m is None:
            return False
        t.send("drag %d %d %d" % m[1:])
        t.send("frames 40")
    return t.state()["status"] == 0


def shot(t, out, name):
    t.send("screen " + os.path.join(out, name + ".png"))
    t.ask("find __shot__")  # answered once the picture is written
    print("shot:", os.path.join(out, name + ".png"))


def main():
    tilora = sys.argv[1]
    out = sys.argv[2] if len(sys.argv) > 2 else "docs"
    os.makedirs(out, exist_ok=True)
    for tag, size in SHAPES.items():
        with tempfile.TemporaryDirectory() as data:
            t = Tilora(tilora, data, "--seed", "11", "--size", size)
            t.send("date 2026-12-25")
            t.send("frames 90")
            shot(t, out, "phone_%s_home" % tag)
            t.send("click btnClassic")
            t.send("frames 30")
            play(t, 9)
            t.send("frames 60")
            shot(t, out, "phone_%s_play" % tag)
            # Played on until no piece fits: the continue offer, then its video.
            while play(t, 20):
                pass
            t.send("wait 3")
            check(t.ask("find btnWatchVideo")["active"], "the continue offer shows", t.state())
            shot(t, out, "phone_%s_continue" % tag)
            t.send("click btnWatchVideo")
            t.send("wait 2")
            check(t.state()["ad"] == "rewarded", "the rewarded video shows", t.state())
            shot(t, out, "phone_%s_rewarded" % tag)
            t.quit()
        with tempfile.TemporaryDirectory() as data:
            t = Tilora(tilora, data, "--seed", "3", "--size", size)
            t.send("frames 1")
            t.send("date 2026-12-25")
            t.send("frames 1")
            t.send("click btnDaily")
            t.send("frames 30")
            t.send("click btnPlayDaily")
            t.send("frames 30")
            while True:
                s = t.state()
                if s["status"] != 0:
                    break
                if all(p is None for p in s["tray"]):
                    t.send("frames 10")
                    continue
                m = best_move(s)
                check(m is not None, "a game still playing has a piece that fits", s)
                t.send("drag %d %d %d" % m[1:])
                t.send("frames 2")
            t.send("wait 3")
            t.send("frames 120")
            check(t.ask("find btnShare")["active"], "the result card shows", t.state())
            shot(t, out, "phone_%s_daily_result" % tag)
            t.quit()


if __name__ == "__main__":
    main()
