#!/usr/bin/env bash
# Broken data folders, one row each: the game never waits on a file of the folder, never reads
# one without end, sets aside what it cannot read, skips a back-up or set-aside step it cannot do
# and saves all the same, and a folder whose lock it cannot hold or that it cannot write is used
# without writing to it, and the window says so. Each row plays a move, quits, and says what the
# folder holds then, what was said and what the toast at the start shows. Then a copy whose .lock
# is deleted while it runs: a second copy plays without saving and says so, the first one's
# saves stand.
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
def read_only(d):
    os.chmod(d, 0o555)
def lock_writable(d):
    open(os.path.join(d, ".lock"), "w").close()
    os.chmod(os.path.join(d, ".lock"), 0o666)
# Root writes into a read-only folder all the same: those rows run as root without the capabilities
# that override file modes (so the mode bits hold for it as for a player), still able to reach a
# binary in a folder only root may enter, as a fresh clone under mktemp is.
def as_player():
    if os.geteuid() == 0:
        import ctypes
        libc = ctypes.CDLL(None, use_errno=True)
        PR_CAPBSET_DROP = 24
        for cap in (1, 2, 3):  # CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER
            if libc.prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0:
                raise OSError(ctypes.get_errno(), "cannot drop a capability")
os.chmod(work, 0o755)
NO_LOCK = "Not saved: .lock in the data folder is not a plain file"

victim = os.path.join(work, "victim")
open(victim, "w").write("precious")
# name | files put in the folder first | what stderr says (each once) | lines on stderr | saves | after
# [| toast at the start (None: none) | done to the folder after the files]
rows = [
    ("prefs.json a FIFO", {"prefs.json": fifo}, ["prefs.json cannot be read (it is a FIFO"], 1, True,
     lambda d: kind(d + "/prefs.json.bad") == "fifo"),
    ("prefs.json a link to /dev/zero", {"prefs.json": link("/dev/zero")}, ["prefs.json cannot be read (it is a device"], 1, True,
     lambda d: kind(d + "/prefs.json.bad") == "link"),
    ("prefs.json over the size cap", {"prefs.json": text(BIG)},
     ["prefs.json cannot be read (it is larger than 4 MiB; 1 entry over 64 KiB or unreadable left out: pad)"], 1, True,
     lambda d: os.path.getsize(d + "/prefs.json.bad") == len(BIG) and store(d)["star_count"] == 4 and "pad" not in store(d)),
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
     ["cannot lock the data folder", "saves nothing there"], 1, False, lambda d: store(d) == {"star_count": 4}, NO_LOCK),
    (".lock a link", {"prefs.json": text('{"star_count":4}'), ".lock": link(victim)},
     ["cannot lock the data folder", "(.lock: it is a link)"], 1, False,
     lambda d: store(d) == {"star_count": 4} and open(victim).read() == "precious", NO_LOCK),
    (".lock a FIFO", {"prefs.json": text('{"star_count":4}'), ".lock": fifo},
     ["cannot lock the data folder", "(.lock: it is not a regular file)"], 1, False, lambda d: store(d) == {"star_count": 4},
     NO_LOCK),
    ("the folder read-only", {"prefs.json": text('{"star_count":4}')},
     ["cannot lock the data folder", "(.lock: Permission denied)"], 1, False, lambda d: store(d) == {"star_count": 4},
     "Not saved: the data folder is read-only", read_only),
    ("the folder read-only, its .lock writable", {"prefs.json": text('{"star_count":4}'), ".lock": lock_writable},
     ["saving goes on without a back-up", "prefs: cannot write"], 2, False,
     lambda d: store(d) == {"star_count": 4}, "Not saved: the data folder cannot be written", read_only),
]
failed = []
def run(d, script, **kw):
    return subprocess.run([binary, "--headless", "--data-dir", d, "--seed", "1", "--play", "classic"],
                          input=script, capture_output=True, text=True, timeout=20, **kw)
for i, row in enumerate(rows):
    name, files, said, lines, saves, after = row[:6]
    toast, then = (row[6:] + (None, None))[:2]
    d = os.path.join(work, "d%d" % i)
    os.mkdir(d)
    for f, make in files.items():
        if make is lock_writable:
            make(d)
        else:
            make(os.path.join(d, f))
    if then:
        then(d)
    try:
        r = run(d, "frames 30\nstate\ndrag 0 4 4\nwait 1\nquit\n", preexec_fn=as_player if then else None)
    except subprocess.TimeoutExpired:
        failed.append("%s: the game hung" % name)
        continue
    why = []
    if r.returncode != 0:
        why.append("status %d" % r.returncode)
    try:
        shown = json.loads(r.stdout.splitlines()[0])["toast"]
    except (IndexError, ValueError, KeyError):
        shown = "no state"
    if shown != toast:
        why.append("the toast at the start is %r" % shown)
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

# Two copies, the first one's .lock deleted while it runs.
d = os.path.join(work, "two")
first = subprocess.Popen([binary, "--headless", "--data-dir", d, "--seed", "1", "--play", "classic"],
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
def ask(line):
    first.stdin.write(line + "\nstate\n")
    first.stdin.flush()
    while True:  # past any error line, to the state
        out = first.stdout.readline()
        if not out or out.startswith("{"):
            return json.loads(out)
ask("frames 30\ndrag 0 4 4\nwait 1\npause\nresume")
before = open(os.path.join(d, "prefs.json")).read()
os.remove(os.path.join(d, ".lock"))
second = run(d, "frames 30\nstate\ndrag 1 0 0\nwait 1\nquit\n")
toast = json.loads(second.stdout.splitlines()[0])["toast"] if second.stdout else None
if second.returncode != 0 or second.stderr.count("another copy holds the folder, though its .lock was removed") != 1:
    failed.append("the second copy: status %d, said %r" % (second.returncode, second.stderr))
if toast != "Not saved: another copy of Tilora is using this data folder":
    failed.append("the second copy's toast: %r" % toast)
if open(os.path.join(d, "prefs.json")).read() != before:
    failed.append("the second copy wrote to the folder")
played = ask("drag 1 6 6\nwait 1")
first.stdin.write("quit\n")
first.stdin.close()
first.wait(timeout=20)
kept = json.loads(store(d)["pref_classical"])
if first.returncode != 0 or kept["totalScore"] != played["score"] or kept["totalScore"] <= json.loads(json.loads(before)["pref_classical"])["totalScore"]:
    failed.append("the first copy's newer game is not what the folder holds: %r" % kept["totalScore"])
if failed:
    sys.exit("FAIL:\n" + "\n".join(failed))
print("broken data folders: %d rows and two copies ok" % len(rows))
PY
