#!/usr/bin/env bash
# The pause notice returns only once its save is on disk: a Time game paused and killed the
# moment the next command answers (as a phone may kill a paused app) comes back as it was paused,
# in every one of 20 rounds.
set -euo pipefail
bin="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 - "$bin" "$dir" <<'PY'
import json, os, signal, subprocess, sys
binary, work = sys.argv[1], sys.argv[2]

lost = []
for r in range(20):
    data = os.path.join(work, "d%d" % r)
    p = subprocess.Popen([binary, "--headless", "--data-dir", data, "--seed", str(r), "--play", "time"],
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    # Time goes by (a different while each round), then the pause, and the kill as soon as the
    # command after it answers.
    p.stdin.write("frames %d\npause\nstate\n" % (20 + 13 * r))
    p.stdin.flush()
    state = json.loads(p.stdout.readline())
    os.kill(p.pid, signal.SIGKILL)
    p.wait()
    try:
        with open(os.path.join(data, "prefs.json")) as f:
            saved = json.load(f).get("pref_time", "")
    except FileNotFoundError:
        saved = ""
    game = json.loads(saved) if saved else None
    if not game or abs(game["totalTime"] - state["time"]) > 1e-3 or game["totalScore"] != state["score"]:
        lost.append((r, state["time"], game and game["totalTime"]))
if lost:
    sys.exit("FAIL: %d of 20 paused games lost or older than the pause (round, time, saved): %s" % (len(lost), lost))
print("pause then kill: 20 of 20 games on disk as paused")
PY
