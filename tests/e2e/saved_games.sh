#!/usr/bin/env bash
# Saved games through the real binary: a game survives the end of input (no pause notice) after a
# move and after a restore, a SIGKILL once its move is on disk, and the orderly quit; a second copy
# on the same data folder is refused with one line and status 1 while the first one runs.
# Usage: saved_games.sh /path/to/tilora
set -euo pipefail
TILORA="${1:?usage: $0 /path/to/tilora}"
DATA="$(mktemp -d)"
trap 'rm -rf "$DATA"' EXIT

python3 - "$TILORA" "$DATA" <<'PY'
import json, os, signal, subprocess, sys, time

tilora, data = sys.argv[1], sys.argv[2]

def start(*flags):
    return subprocess.Popen([tilora, "--headless", "--data-dir", data, "--seed", "3", *flags],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True, bufsize=1)

def send(p, cmd):
    p.stdin.write(cmd + "\n")
    p.stdin.flush()

def ask(p, cmd):
    p.stdin.write(cmd + "\n")
    p.stdin.flush()
    line = p.stdout.readline()
    if not line or line.startswith("error:"):
        sys.exit("FAIL: %s -> %r" % (cmd, line))
    return line

def state(p):
    return json.loads(ask(p, "state"))

def board(s):
    return {k: s[k] for k in ("grid", "tray", "score", "life", "counters")}

def end_of_input(p):
    p.stdin.close()
    if p.wait(timeout=30) != 0:
        sys.exit("FAIL: exit status %d: %s" % (p.returncode, p.stderr.read()))

def move(p):
    """Drags tray pieces until one lands; returns the state after it has settled."""
    before = state(p)["score"]
    for slot in range(3):
        for col, row in ((4, 4), (1, 1), (6, 2), (2, 7)):
            # A drag prints only when it fails; the state after it is the next JSON line.
            p.stdin.write("drag %d %d %d\nwait 1\nstate\n" % (slot, col, row))
            p.stdin.flush()
            line = p.stdout.readline()
            while line.startswith("error:"):
                line = p.stdout.readline()
            s = json.loads(line)
            if s["score"] > before:
                return s
    sys.exit("FAIL: no piece landed")

# A move, then the end of input: the next start finds the game as it was after the move.
a = start("--play", "classic")
send(a, "frames 1")
after_move = move(a)
end_of_input(a)

b = start("--play", "classic")
send(b, "frames 1")
if board(state(b)) != board(after_move):
    sys.exit("FAIL: the game after a move was not restored")
end_of_input(b)

c = start("--play", "classic")
send(c, "frames 1")
if board(state(c)) != board(after_move):
    sys.exit("FAIL: a restored game ended without a pause was lost")

# A second copy on the same folder is refused while the first runs.
second = subprocess.run([tilora, "--headless", "--data-dir", data], input="frames 1\nstate\n",
                        capture_output=True, text=True, timeout=30)
if second.returncode != 1 or second.stdout:
    sys.exit("FAIL: second copy: status %d, output %r" % (second.returncode, second.stdout))
lines = second.stderr.strip().splitlines()
if len(lines) != 1 or "another copy" not in lines[0]:
    sys.exit("FAIL: second copy said %r" % second.stderr)

# Another move, killed with SIGKILL once it is on disk.
s = move(c)
prefs = os.path.join(data, "prefs.json")
deadline = time.time() + 5
while time.time() < deadline:
    try:
        with open(prefs, encoding="utf-8") as f:
            if json.loads(json.load(f)["pref_classical"])["totalScore"] == s["score"]:
                break
    except (OSError, ValueError, KeyError):
        pass
    time.sleep(0.01)
else:
    sys.exit("FAIL: the move never reached the disk")
c.send_signal(signal.SIGKILL)
c.wait(timeout=30)

d = start("--play", "classic")
send(d, "frames 1")
if board(state(d)) != board(s):
    sys.exit("FAIL: the game was lost to a SIGKILL")

# The orderly quit (the pause notice, then the end) waits for its save to reach the disk.
s = move(d)
send(d, "quit")
end_of_input(d)
e = start("--play", "classic")
send(e, "frames 1")
if board(state(e)) != board(s):
    sys.exit("FAIL: the game saved at quit was lost")
end_of_input(e)
print("saved games ok")
PY
