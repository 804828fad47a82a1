#!/usr/bin/env bash
# The day's game and the online board, end to end: the real tilora-server on 127.0.0.1 (a free
# port, SQLite in a temporary folder) and the game headless, its daily game played to its end
# through the driver. The board holds the replayed score once; with the server down at the end
# the record waits in the store and goes once the server is back, and never again; a record the
# board refuses (a day out of its window, a tampered game) keeps its reason and is not sent again.
# The player's key is never printed.
# Usage: board_online.sh /path/to/tilora [/path/to/tilora-server]
set -euo pipefail
TILORA="${1:?usage: $0 /path/to/tilora [/path/to/tilora-server]}"
SERVER="${2:-$(dirname "$TILORA")/server/tilora-server}"
[ -x "$SERVER" ] || { echo "no tilora-server at $SERVER"; exit 1; }
WORK="$(mktemp -d)"
trap 'kill $(cat "$WORK"/server.pid 2>/dev/null) 2>/dev/null || true; rm -rf "$WORK"' EXIT

python3 - "$TILORA" "$SERVER" "$WORK" "$(dirname "$0")/lib" <<'PY'
import datetime, json, os, signal, subprocess, sys, time, urllib.request
tilora, server_bin, work, lib = sys.argv[1:5]
sys.path.insert(0, lib)
from tilora_driver import Tilora, check

db = os.path.join(work, "board.sqlite")
port = None

def start_server():
    """The server on 127.0.0.1; the first start takes a free port, a restart the same one."""
    global port
    args = [server_bin, "--bind", "127.0.0.1", "--port", str(port or 0), "--db", "sqlite:" + db, "--limit-key", "0"]
    p = subprocess.Popen(args, stdout=subprocess.PIPE, text=True)
    line = p.stdout.readline()
    check(line.startswith("listening on http://127.0.0.1:"), "the server starts: " + line)
    port = int(line.rsplit(":", 1)[1].strip().strip("/"))
    with open(os.path.join(work, "server.pid"), "w") as f:
        f.write(str(p.pid))
    return p

def stop_server(p):
    p.send_signal(signal.SIGTERM)
    p.wait(timeout=20)

def board_of(date):
    with urllib.request.urlopen("http://127.0.0.1:%d/api/daily/%s/board" % (port, date), timeout=5) as r:
        return json.loads(r.read())

def game(folder, date=None):
    flags = ["--seed", "5", "--board-server", "http://127.0.0.1:%d" % port]
    t = Tilora(tilora, folder, *flags)
    t.send("frames 1")
    if date:
        t.send("date " + date)
        t.send("frames 1")
    return t

def board(t):
    out = t.ask("board")
    check(not any(k and k in json.dumps(out) for k in keys), "the driver never prints the player's key", out)
    return out

def filled(s):
    return {(c[0], c[1]) for c in s["grid"]["cells"] if c[2] == 2}

def fits(blocks, ax, ay, occupied, n):
    return all(0 <= ax + dx < n and 0 <= ay + dy < n and (ax + dx, ay + dy) not in occupied for dx, dy in blocks)

def play_daily(t):
    """Opens the day's game from the calendar and plays it out, lowest row first, to its card."""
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
        moves = [(ay, ax, slot) for slot, p in enumerate(s["tray"]) if p
                 for ax in range(-4, n + 4) for ay in range(-4, n + 4) if fits(p["blocks"], ax, ay, occupied, n)]
        check(moves, "a game still playing has a piece that fits", s)
        ay, ax, slot = min(moves)
        t.send("drag %d %d %d" % (slot, ax, ay))
        t.send("frames 2")
    else:
        check(False, "the day's game ends", s)
    t.send("wait 3")
    t.send("frames 60")
    s = t.state()
    check(s["status"] == 2 and t.ask("find btnShare")["active"], "the result card shows", s)
    return s, t.ask("record")

def stored_key(folder):
    with open(os.path.join(folder, "prefs.json")) as f:
        return json.load(f).get("board_player")

keys = set()
today = datetime.date.today().isoformat()

# 1. A player opts in, names themselves and plays: the board holds the replayed score, once.
server = start_server()
a = os.path.join(work, "a")
t = game(a)
b = board(t)
check(b["enabled"] and not b["key"] and b["posts"] == 0 and b["submissions"] == {}, "a board is set, nothing sent yet", b)
t.send("board name  Zoë  Tester ")
t.send("board optin 1")
s, record = play_daily(t)
check(record["mode"] == "daily" and record["date"] == today, "the record is today's daily game", record)
t.send("board offer")
t.send("board wait")
b = board(t)
sub = b["submissions"].get(today, {})
check(sub.get("state") == "sent" and sub.get("score") == s["score"] and sub.get("rank") == 1 and sub.get("players") == 1,
      "the game is on the board with the score the game shows", [b, s["score"]])
check(b["posts"] == 1 and b["name"] == "Zoë Tester" and b["key"], "sent once, under the name as normalised", b)
check(b["boards"].get(today, {}).get("you", {}).get("rank") == 1, "the day's board read back shows the player", b)
prefs = t.ask("prefs")
check("board_player" not in prefs, "the driver's prefs leaves out the key", prefs)
check(t.quit() == 0, "the first run had no failing command")
key = stored_key(a)
check(key and len(key) == 32, "the key is kept in the store", key)
keys.add(key)
day = board_of(today)
check(day["players"] == 1 and day["top"] == [{"rank": 1, "name": "Zoë Tester", "score": s["score"]}],
      "the server's board holds the replayed score once", day)
first_score = s["score"]

# 2. The server is down when the game ends: the record waits in the store.
stop_server(server)
bdir = os.path.join(work, "b")
t = game(bdir)
t.send("board name Second")
t.send("board optin 1")
s2, _ = play_daily(t)
t.send("board offer")
t.send("board wait")
b = board(t)
check(b["submissions"][today]["state"] == "queued" and not b["reachable"] and b["posts"] == 1,
      "with the server down the record is queued", b)
check(t.quit() == 0, "the offline run had no failing command")
keys.add(stored_key(bdir))
# The server is back: the next start sends it, once; the start after that sends nothing.
server = start_server()
t = game(bdir)
t.send("board wait")
b = board(t)
check(b["submissions"][today]["state"] == "sent" and b["posts"] == 1 and b["submissions"][today]["players"] == 2,
      "the queued record is sent at the next start", b)
check(t.quit() == 0, "the catching-up run had no failing command")
t = game(bdir)
t.send("board wait")
b = board(t)
check(b["posts"] == 0 and b["submissions"][today]["state"] == "sent", "a record sent is not sent again", b)
check(t.quit() == 0, "the run after had no failing command")
day = board_of(today)
check(day["players"] == 2 and sorted(e["score"] for e in day["top"]) == sorted([first_score, s2["score"]]),
      "the board holds both players once each", day)

# 3. A day the board does not take (the game's clock far ahead): refused with the board's reason,
# kept, not sent again.
c = os.path.join(work, "c")
later = (datetime.date.today() + datetime.timedelta(days=40)).isoformat()
t = game(c, later)
t.send("board name Third")
t.send("board optin 1")
play_daily(t)
t.send("board offer")
t.send("board wait")
b = board(t)
sub = b["submissions"][later]
check(sub["state"] == "refused" and "does not take games now" in sub["error"], "a day out of the window is refused", b)
check(t.quit() == 0, "the refused run had no failing command")
keys.add(stored_key(c))
t = game(c, later)
t.send("board wait")
b = board(t)
check(b["posts"] == 0 and b["submissions"][later] == sub, "the refusal and its reason stay, and nothing is sent again", b)
check(t.quit() == 0, "the run after the refusal had no failing command")

# 4. A tampered record in the store (a move changed): the board names the move; kept, not resent.
d = os.path.join(work, "d")
os.makedirs(d)
tampered = dict(record)
tampered["entries"] = "zz" + record["entries"][2:]  # a revive where the first move was
entry = json.dumps({"record": json.dumps(tampered, separators=(",", ":")), "state": "queued"})
with open(os.path.join(d, "prefs.json"), "w") as f:
    json.dump({"board_day_" + today: entry, "board_name": "Fourth", "board_opted_in": 1}, f)
t = game(d)
t.send("board wait")
b = board(t)
sub = b["submissions"][today]
check(sub["state"] == "refused" and "entry 1 (revive)" in sub["error"] and b["posts"] == 1, "a tampered record is refused, naming the entry", b)
check(t.quit() == 0, "the tampered run had no failing command")
keys.add(stored_key(d))
t = game(d)
t.send("board wait")
b = board(t)
check(b["posts"] == 0 and b["submissions"][today]["error"] == sub["error"], "the tampered record is not sent again", b)
check(t.quit() == 0, "the run after the tampered one had no failing command")
check(board_of(today)["players"] == 2, "refused games leave the board as it was", board_of(today))
stop_server(server)
print("board online: scores %d and %d on the board, a queued record sent once, two refusals kept" % (first_score, s2["score"]))
PY
