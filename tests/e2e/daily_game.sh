#!/usr/bin/env bash
# The day's game through the headless driver: the Daily entry opens the calendar on the date the
# game is told, Play starts that day's board and tray (the same on a second run, another on
# another day); a greedy player drags pieces until the game ends, the pieces left counting down
# one a move; then the result card (no continue offer) with the stars the targets give, the day's
# record in the store, and Share handing over the result line. Then more days, and the statistics'
# Daily tab counting the days played, their stars and the best streak from those records.
# Usage: daily_game.sh /path/to/tilora [screenshot folder]
set -euo pipefail
TILORA="${1:?usage: $0 /path/to/tilora [screenshot folder]}"
SHOTS="${2:-}"
DATA="$(mktemp -d)"
trap 'rm -rf "$DATA"' EXIT

python3 - "$TILORA" "$DATA" "$SHOTS" "$(dirname "$0")/lib" <<'PY'
import json, os, sys
tilora, data, shots, lib = sys.argv[1:5]
sys.path.insert(0, lib)
from tilora_driver import Tilora

def fail(why, s=None):
    print("FAIL:", why)
    if s is not None:
        print(json.dumps(s)[:2000])
    sys.exit(1)

def check(ok, why, s=None):
    if not ok:
        fail(why, s)

def shot(t, name):
    if shots:
        t.send("screen " + os.path.join(shots, name))

def open_day(folder, date, name=None):
    t = Tilora(tilora, folder, "--seed", "3")
    t.send("frames 1")
    t.send("date " + date)
    t.send("frames 1")
    t.send("click btnDaily")
    t.send("frames 30")
    cal = t.state()
    check(cal["popup"] == "Home/PopupCalendar", "the Daily entry opens the calendar", cal)
    check(cal["daily"]["date"] == date and cal["daily"]["piecesLeft"] == 30, "the calendar opens on today", cal)
    if name:
        shot(t, name)
    t.send("click btnPlayDaily")
    t.send("frames 40")
    s = t.state()
    check(s["scene"] == "PlayScene" and s["mode"] == 3 and s["life"] == 0, "Play starts the day's game, with no continue", s)
    check(s["daily"]["targets"] == cal["daily"]["targets"], "the calendar shows the game's targets", s)
    return t, s

def first_look(s):
    return json.dumps([s["grid"], [(p["level"], p["id"], p["color"], p["angle"]) for p in s["tray"]], s["daily"]["targets"]])

def filled(s):
    return {(c[0], c[1]) for c in s["grid"]["cells"] if c[2] == 2}

def fits(blocks, ax, ay, occupied, n):
    return all(0 <= ax + dx < n and 0 <= ay + dy < n and (ax + dx, ay + dy) not in occupied for dx, dy in blocks)

def lines_after(blocks, ax, ay, occupied, n):
    cells = {(ax + dx, ay + dy) for dx, dy in blocks} | occupied
    return (sum(all((x, y) in cells for x in range(n)) for y in range(n)) +
            sum(all((x, y) in cells for y in range(n)) for x in range(n)))

# The same date twice: the same board, tray and targets; another date: another board.
t, s = open_day(data, "2026-12-25", "daily_calendar.png")
start = s
a = first_look(s)
n = s["grid"]["size"]
check(n == 10 and 12 <= len(filled(s)) <= 24, "the day starts on Classic's board with 12 to 24 blocks", s)
check(all(p is not None and p["selectable"] for p in s["tray"]), "every piece of the first tray fits", s)
t2, s2 = open_day(os.path.join(data, "again"), "2026-12-25")
check(first_look(s2) == a, "a second run of the day starts the same", s2)
t2.quit()
t3, s3 = open_day(os.path.join(data, "other"), "2026-12-26")
check(first_look(s3) != a, "another day starts another game", s3)
t3.quit()

# Play it out greedily: most lines, then the lowest row; the result card once it has shown.
def play_out(t):
    moves = waits = 0
    while True:
        s = t.state()
        if s["status"] == 2:
            break
        if all(p is None for p in s["tray"]):  # the last piece's lines still clearing
            check(s["daily"]["piecesLeft"] == 0, "an empty tray only after the last piece", s)
            waits += 1
            check(waits <= 30, "the game ends once its last lines have cleared", s)
            t.send("frames 10")
            continue
        occupied = filled(s)
        best = None
        for slot, p in enumerate(s["tray"]):
            if p is None:
                continue
            for ax in range(-5, n + 5):
                for ay in range(-5, n + 5):
                    if fits(p["blocks"], ax, ay, occupied, n):
                        key = (lines_after(p["blocks"], ax, ay, occupied, n), -ay, -ax)
                        if best is None or key > best[0]:
                            best = (key, slot, ax, ay)
        check(best is not None, "a game still playing has a piece that fits", s)
        left = s["daily"]["piecesLeft"]
        t.send("drag %d %d %d" % best[1:])
        t.send("frames 2")
        after = t.state()
        check(after["daily"]["piecesLeft"] == left - 1, "each piece placed counts one down", after)
        moves += 1
        check(moves <= 30, "the game has 30 pieces", after)
    end = t.state()
    check(moves == 30 or end["daily"]["piecesLeft"] > 0, "the game ends at the last piece or when none fits", end)
    t.send("wait 3")
    t.send("frames 120")
    return moves, t.state()

shot(t, "daily_play.png")
moves, s = play_out(t)
check(t.ask("find btnShare")["active"], "the result card shows", s)
check(not t.ask("find btnWatchVideo")["active"], "no continue offer", s)
targets = s["daily"]["targets"]
stars = sum(s["score"] >= x for x in targets)
check(s["daily"]["stars"] == stars, "the card's stars follow the targets", s)
shot(t, "daily_result.png")
prefs = t.ask("prefs")
check(prefs.get("daily_best_2026-12-25") == s["score"] and prefs.get("daily_stars_2026-12-25", 0) == stars,
      "the day's record is stored", [prefs, s["score"], stars])
check(prefs.get("pref_daily_2026-12-25", "") == "", "an ended game leaves no saved game", prefs)
t.send("click btnShare")
s = t.state()
line = "Tilora Daily 2026-12-25 %s %s \u00b7 streak %d" % ("\u2605" * stars + "\u2606" * (3 - stars),
                                                        "{:,}".format(s["score"]), 1 if stars else 0)
check(s["share"] is not None and s["share"]["text"] == line, "Share hands over the result line " + line, s)
check(s["toast"] == "Result copied to the clipboard", "the toast says where the line went", s)
t.send("click btnCalendar")
t.send("frames 40")
cal = t.state()
check(cal["popup"] == "Home/PopupCalendar" and cal["daily"]["stars"] == stars, "Calendar shows the day with its stars", cal)
check(t.quit() == 0, "the run had no failing command")
print("daily game: %d moves, score %d, targets %s, %d stars" % (moves, s["score"], targets, stars))

# More days in the same store (a day missed among them; more for the pictures), then the
# statistics' Daily tab on the last: its days, stars and best streak are the calendar's records.
days = ["2026-12-26", "2026-12-27", "2026-12-29", "2026-12-30", "2026-12-31"] if shots else ["2026-12-26", "2026-12-27"]
for date in days:
    t, s = open_day(data, date)
    play_out(t)
    check(t.quit() == 0, "the day's run had no failing command")
t = Tilora(tilora, data, "--seed", "3")
t.send("frames 1")
t.send("date " + days[-1])
t.send("frames 1")
prefs = t.ask("prefs")
starred = sorted(k[len("daily_stars_"):] for k, v in prefs.items() if k.startswith("daily_stars_") and v > 0)
played = [k for k in prefs if k.startswith("daily_best_")]
check(len(played) == len(days) + 1, "every day played has its record", prefs)
run = best_run = 0
for d in ["2026-12-%02d" % k for k in range(25, 32)]:
    run = run + 1 if d in starred else 0
    best_run = max(best_run, run)
t.send("click btnStats")
t.send("frames 40")
t.send("click btnTabDaily")
t.send("frames 2")
daily = t.state()["stats"]["daily"]
want = {"daysPlayed": len(played), "stars": sum(v for k, v in prefs.items() if k.startswith("daily_stars_")),
        "bestStreak": best_run, "games": len(days) + 1}
check({k: daily[k] for k in want} == want, "the Daily tab counts %s" % want, daily)
check(t.ask("find txtDays")["text"] == str(len(played)), "the tab shows the days played", daily)
shot(t, "stats_daily.png")
check(t.quit() == 0, "the statistics run had no failing command")
print("daily statistics: %d days, %d stars, best streak %d" % (want["daysPlayed"], want["stars"], best_run))
PY
