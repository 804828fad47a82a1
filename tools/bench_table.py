#!/usr/bin/env python3
"""Prints the budget table: every budget of the design notes' section 9 with the figure measured
now on this machine, from the release build (cmake --preset release && cmake --build --preset release).

usage: tools/bench_table.py [--games N] [--skip-window]
  --games N      bot games per mode for the games-per-second and memory figures (default 20)
  --skip-window  leave out the window figures (they need xvfb and xdotool, and take a minute)
"""
import json, os, re, subprocess, sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "release")
BENCH = os.path.join(BUILD, "tests", "bench", "tilora_bench")
BOT = os.path.join(BUILD, "tools", "bot", "tilora_bot")
TILORA = os.path.join(BUILD, "tilora")
SIM = os.path.join(BUILD, "tools", "sim", "tilora_sim")
WINDOW_COMPARE = os.path.join(ROOT, "..", "shared", "tools", "window-compare")
if not os.path.exists(WINDOW_COMPARE):
    WINDOW_COMPARE = "/work/shared/tools/window-compare"

args = sys.argv[1:]
games, window = 20, True
while args:
    a = args.pop(0)
    if a == "--games":
        games = int(args.pop(0))
    elif a == "--skip-window":
        window = False
    else:
        sys.exit(__doc__)
for path in (BENCH, BOT, TILORA, SIM):
    if not os.path.exists(path):
        sys.exit("missing %s: build the release preset first" % path)
env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")


def bench(name_filter):
    out = subprocess.run([BENCH, "--benchmark_filter=" + name_filter, "--benchmark_format=json",
                          "--benchmark_min_time=0.5"], capture_output=True, text=True, env=env, check=True).stdout
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    # CPU time of the main thread, unless the figure is wall time by nature (a process start, a
    # write that waits for the disk): the machine may be busy with other work.
    return {b["name"].replace("/real_time", ""): b["real_time" if b["name"].endswith("/real_time") else "cpu_time"] *
            scale[b["time_unit"]] for b in json.loads(out)["benchmarks"] if not b.get("error_occurred")}


def bot(extra):
    out = subprocess.run([BOT, "--games", str(games), "--quiet"] + extra, capture_output=True, text=True, env=env)
    if out.returncode != 0:
        sys.exit("the bot failed:\n" + out.stderr)
    rows = {}
    for line in out.stdout.splitlines():
        m = re.match(r"summary (\w+): (.*)", line)
        if m:
            rows[m.group(1)] = dict(kv.split("=") for kv in m.group(2).split())
    return rows


rows = []  # figure, budget, measured, met


def add(figure, budget, measured, met):
    rows.append((figure, budget, measured, "yes" if met else ("no" if met is not None else "-")))


frame = bench("BM_BoardFrameLogic|BM_BoardSoftwareFrameBusy|BM_ProcessStartToFirstFrame|BM_onCheckAllPuzzles|BM_SaveFullBoard|"
              "BM_IdleClassicFrameLogic|BM_HomeFrameLogic|BM_HomeSoftwareFrame")
logic = frame.get("BM_BoardFrameLogicTwoLinesAndRockets")
add("one frame, logic only (busy board: two lines and a rocket chain)", "<= 0.03 ms", "%.4f ms" % logic, logic <= 0.03)
home = frame.get("BM_HomeFrameLogic")
add("one frame of the home screen, logic only (no budget)", "-", "%.4f ms" % home, None)
idle = frame.get("BM_IdleClassicFrameLogic")
add("one frame of a game nobody touches, logic and the draw-or-not test (no budget)", "-", "%.4f ms" % idle, None)
homeDrawn = frame.get("BM_HomeSoftwareFrame720x1280")
add("one drawn frame of the home screen at 720x1280, software renderer (no budget)", "-", "%.2f ms" % homeDrawn, None)
soft = frame.get("BM_BoardSoftwareFrameBusy720x1280")
add("one frame at 720x1280, software renderer, busy board", "<= 2 ms", "%.2f ms" % soft, soft <= 2)
start = frame.get("BM_ProcessStartToFirstFrame")
add("start to first frame (headless, frames 1)", "<= 30 ms", "%.1f ms" % start, start <= 30)
checks = {k: v for k, v in frame.items() if k.startswith("BM_onCheckAllPuzzles")}
worst = max(checks.values()) * 1000
add("onCheckAllPuzzles, full tray, worst board", "<= 0.8 us", "%.3f us (worst of %d boards)" % (worst, len(checks)), worst <= 0.8)
save = frame.get("BM_SaveFullBoardMainThread")
add("one save of a full board, on the main thread (the write goes behind)", "<= 0.05 ms", "%.3f ms" % save, save <= 0.05)
disk = frame.get("BM_SaveFullBoardOnDisk")
add("one save of a full board until it is on disk (writer thread; no budget)", "-", "%.2f ms" % disk, None)

# The benchmark plays a batch of moves per iteration and reports the time of one as its counter.
moveRun = subprocess.run([BENCH, "--benchmark_filter=BM_RulesCoreMove", "--benchmark_format=json",
                          "--benchmark_min_time=0.5"], capture_output=True, text=True, env=env, check=True).stdout
moveUs = [b["us_per_move"] for b in json.loads(moveRun)["benchmarks"] if "us_per_move" in b][0]
add("a move on the rules core with its list of what happened, busy board", "<= 3 us", "%.2f us" % moveUs,
    moveUs <= 3)

record = bench("BM_RecordReplayClassic1500|BM_RecordVerifyDaily")
replay = record.get("BM_RecordReplayClassic1500")
add("replaying a 1,500-move Classic record on the core", "<= 5 ms", "%.2f ms" % replay, replay <= 5)
daily = 1000.0 / record.get("BM_RecordVerifyDaily")
add("daily records read and replayed on the core, one core", ">= 10,000 /s", "%.0f /s" % daily, daily >= 10000)


def sim(extra):
    out = subprocess.run([SIM, "--json"] + extra, capture_output=True, text=True, check=True).stdout
    return json.loads(out.strip().splitlines()[-1])


one = sim(["--mode", "classic", "--games", "300"])
add("greedy Classic on the rules core, one core", ">= 100,000 moves/s", "%.0f moves/s" % one["moves_per_second"],
    one["moves_per_second"] >= 100000)
cores = os.cpu_count() or 1
many = {m: sim(["--mode", m, "--games", "10000", "--jobs", str(cores)]) for m in ("classic", "time", "bomb")}
slowest = max(r["seconds"] for r in many.values())
add("10,000 greedy games per mode on the rules core, %d cores" % cores, "<= 20 s",
    ", ".join("%s %.1f s" % (m, r["seconds"]) for m, r in many.items()), slowest <= 20)

serial = bot([])
jobs = min(8, os.cpu_count() or 1)
parallel = bot(["--jobs", str(jobs)])
per_mode = ", ".join("%s %s" % (m, serial[m]["games_per_s"]) for m in ("classic", "time", "bomb"))
add("bot games through the driver, every animation frame, one at a time (proves the scene; no budget)", "-",
    "%s a second (%s)" % (serial["all"]["games_per_s"], per_mode), None)
add("bot games through the driver, %d at once (no budget)" % jobs, "-", "%s a second" % parallel["all"]["games_per_s"], None)
peak = max(float(serial[m]["peak_rss_mb"]) for m in ("classic", "time", "bomb"))
add("peak memory of a played game, headless (a whole bot game)", "<= 20 MB", "%.1f MB" % peak, peak <= 20)

if window:
    neighbour = "/usr/games/quadrapassel"
    programs = ["home=" + TILORA, "play=" + TILORA + " --play classic"]
    if os.path.exists(neighbour):
        programs.append("quadrapassel=" + neighbour)
    out = subprocess.run([WINDOW_COMPARE, "--runs", "1", "--idle", "5"] + programs, capture_output=True, text=True)
    seen = {}
    for line in out.stdout.splitlines():
        f = line.split()
        if len(f) == 5 and f[0] in ("home", "play", "quadrapassel"):
            seen[f[0]] = {"ms": float(f[1]), "rss": float(f[2]), "private": float(f[3]), "cpu": float(f[4])}
    if "home" in seen and "play" in seen:
        add("private (anonymous) memory of the window build at home", "<= 12 MB", "%.1f MB" % seen["home"]["private"],
            seen["home"]["private"] <= 12)
        add("private (anonymous) memory of the window build in play", "<= 16 MB", "%.1f MB" % seen["play"]["private"],
            seen["play"]["private"] <= 16)
        add("CPU of the window build, a game nobody touches", "<= 0.5 % of a core", "%.1f %%" % seen["play"]["cpu"],
            seen["play"]["cpu"] <= 0.5)
        add("CPU of the window build, the home screen", "<= 1 % of a core", "%.1f %%" % seen["home"]["cpu"],
            seen["home"]["cpu"] <= 1)
        ms = seen["home"]["ms"]
        other = seen.get("quadrapassel")
        add("exec to first window (virtual X server), and 3x ahead of quadrapassel", "<= 60 ms",
            "%.0f ms (quadrapassel %s)" % (ms, "%.0f ms" % other["ms"] if other else "not installed"),
            ms <= 60 and (other is None or 3 * ms <= other["ms"]))
    else:
        add("window figures", "-", "window-compare failed: " + (out.stderr or out.stdout).strip()[:80], False)


header = open(os.path.join(ROOT, "engine", "audio", "AudioPlayback.h")).read()
m = re.search(r"kChunkSamples\s*=\s*(\d+)", header)
if m:
    chunk = int(m.group(1))
add("audio output latency (mixer chunk at 44.1 kHz)", "<= 1024 samples",
    "%d samples (%.1f ms), the chunk the mixer is opened with" % (chunk, chunk / 44.1), chunk <= 1024)

w = [max(len(r[i]) for r in rows + [("figure", "budget", "measured", "met")]) for i in range(4)]
fmt = "| %%-%ds | %%-%ds | %%-%ds | %%-%ds |" % tuple(w)
print(fmt % ("figure", "budget", "measured", "met"))
print("|" + "|".join("-" * (x + 2) for x in w) + "|")
for r in rows:
    print(fmt % r)
