#!/usr/bin/env bash
# Broken data folders, one row each: the game never waits on a file of the folder, never reads
# one without end, sets aside what it cannot read, skips a back-up or set-aside step it cannot do
# and saves all the same, and a folder whose lock it cannot hold is used without writing to it.
# Each row plays a move, quits, and says what the folder holds then and what was said.
set -euo pipefail
bin="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 - "$bin" "$dir" <<'PY'
import json, os, stat, subprocess, sys
binary, work = sys.argv[1], sys.argv[2]
BIG = json.dumps({"star_count": 4, "pad": "x" * (5 << 20)})

def fifo(p): os.mkfifo(p)
def text(t): return lambda p: open(p, "w").write(t)
def link(to): return lambda p: os.symlink(to, p)
def folder(p):
    os.mkdir(p)
    open(os.path.join(p, "inside"), "w").write("kept")
def kind(p):
    m = os.lstat(p).st_mode
    return "link" if stat.S_ISLNK(m) else "fifo" if stat.S_ISFIFO(m) else "folder" if stat.S_ISDIR(m) else "file"
def store(d):
    with open(os.path.join(d, "prefs.json")) as f:
        return json.load(f)

victim = os.path.join(work, "victim")
open(victim, "w").write("precious")
# name | files put in the folder first | what stderr says (each once) | lines on stderr | saves | after
rows = [
    ("prefs.json a FIFO", {"prefs.json": fifo}, ["prefs.json cannot be read (it is a FIFO"], 1, True,
     lambda d: kind(d + "/prefs.json.bad") == "fifo"),
    ("prefs.json a link to /dev/zero", {"prefs.json": link("/dev/zero")}, ["prefs.json cannot be read (it is a device"], 1, True,
     lambda d: kind(d + "/prefs.json.bad") == "link"),
    ("prefs.json over the size cap", {"prefs.json": text(BIG)}, ["prefs.json cannot be read (it is larger than 4 MiB"], 1, True,
     lambda d: os.path.getsize(d + "/prefs.json.bad") == len(BIG) and "star_count" not in store(d)),
    ("prefs.json empty", {"prefs.json": text("")}, ["prefs.json cannot be read (it is empty)"], 1, True,
     lambda d: os.path.getsize(d + "/prefs.json.bad") == 0),
    ("prefs.json unreadable, its back-up a FIFO", {"prefs.json": text("garbage"), "prefs.json.bak": fifo},
     ["prefs.json.bak cannot be read either (it is a FIFO", "prefs.json cannot be read (it is not valid JSON"], 2, True,
     lambda d: kind(d + "/prefs.json.bak.bad") == "fifo"),
    ("prefs.json.bak a folder", {"prefs.json": text('{"star_count":4}'), "prefs.json.bak": folder},
     ["as prefs.json.bak (", "saving goes on without a back-up"], 1, True,
     lambda d: store(d)["star_count"] == 4 and os.path.isfile(d + "/prefs.json.bak/inside")),
    ("every .bad name a folder", {"prefs.json": text("garbage"), "prefs.json.bad": folder, "prefs.json.bad.1": folder,
                                  "prefs.json.bad.2": folder},
     ["prefs.json cannot be read (it is not valid JSON", "so the unreadable", "is replaced"], 2, True,
     lambda d: all(os.path.isfile(d + "/prefs.json.bad%s/inside" % n) for n in ("", ".1", ".2"))),
    (".lock a folder", {"prefs.json": text('{"star_count":4}'), ".lock": folder},
     ["cannot lock the data folder", "saves nothing there"], 1, False, lambda d: store(d) == {"star_count": 4}),
    (".lock a link", {"prefs.json": text('{"star_count":4}'), ".lock": link(victim)},
     ["cannot lock the data folder", "(.lock: it is a link)"], 1, False,
     lambda d: store(d) == {"star_count": 4} and open(victim).read() == "precious"),
    (".lock a FIFO", {"prefs.json": text('{"star_count":4}'), ".lock": fifo},
     ["cannot lock the data folder", "(.lock: it is not a regular file)"], 1, False, lambda d: store(d) == {"star_count": 4}),
]
failed = []
for i, (name, files, said, lines, saves, after) in enumerate(rows):
    d = os.path.join(work, "d%d" % i)
    os.mkdir(d)
    for f, make in files.items():
        make(os.path.join(d, f))
    try:
        r = subprocess.run([binary, "--headless", "--data-dir", d, "--seed", "1", "--play", "classic"],
                           input="frames 30\ndrag 0 4 4\nwait 1\nquit\n", capture_output=True, text=True, timeout=20)
    except subprocess.TimeoutExpired:
        failed.append("%s: the game hung" % name)
        continue
    why = []
    if r.returncode != 0:
        why.append("status %d" % r.returncode)
    for s in said:
        if r.stderr.count(s) != 1:
            why.append("says %r once" % s)
    if r.stderr.count("\n") != lines:
        why.append("%d lines on stderr" % lines)
    try:
        saved = bool(store(d).get("pref_classical"))
    except (OSError, ValueError):
        saved = False
    if saved != saves:
        why.append("the game saved" if saves else "nothing written")
    try:
        ok = after(d)
    except (OSError, ValueError, KeyError) as e:
        ok = False
    if not ok:
        why.append("what the folder holds after")
    if why:
        failed.append("%s: %s\n%s" % (name, ", ".join(why), r.stderr))
if failed:
    sys.exit("FAIL:\n" + "\n".join(failed))
print("broken data folders: %d rows ok" % len(rows))
PY
