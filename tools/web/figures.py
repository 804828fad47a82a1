#!/usr/bin/env python3
"""The browser build's figures, measured in Debian's Chromium (headless) against build/web/site:

  tools/web/figures.py [--site build/web/site] [--desktop build/release/tilora] [--runs 5]

- the site as transferred with gzip (level 6, as static servers compress), whole and what the page
  fetches before its first frame;
- navigation to the first drawn home frame, each run in a fresh browser (cold cache);
- a busy board's frames: the same seeded Classic game of a greedy player (lines cleared every few
  moves) through the driver in the page and in the desktop build, each run in a fresh page and a
  fresh process, both warmed by the game's first moves; the time of the later moves' frames in
  each, and their ratio (median and spread over the runs). The page writes its saves after each
  command line, outside the frames, as the live page writes them after each frame: that time is
  shown beside the frames' (the desktop writes on a thread of its own);
- the wasm memory of the page: after that game in the driver's page (which draws nothing), on
  the live page after a touch move at 450x800 (pixel ratio 1) and 390x844 (pixel ratio 3), and at
  ratio 3 after a tour of every home popup, a move, the pause panel and a second mode.
The machine's load average is printed with the figures: they move with it."""
import argparse
import contextlib
import gzip
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import cdp  # noqa: E402
import pages as web_test  # noqa: E402

SEED = 5
WARM_MOVES = 40   # the game's first moves, played before the timing starts in each build
TIMED_MOVES = 160  # seed 5's greedy game lasts 207 moves
TURN_LINES = 20   # driver lines a build runs in one turn (10 moves)


def gz(path):
    with open(path, "rb") as f:
        return len(gzip.compress(f.read(), compresslevel=6))


def load():
    return "load average {:.1f} / {:.1f} / {:.1f}".format(*os.getloadavg())


def spread(values, unit=""):
    return (f"median {statistics.median(values):.2f}{unit} (min {min(values):.2f}, max {max(values):.2f}, "
            f"{len(values)} runs)")


# DevTools' slow 4G: 150 ms of latency, 1.6 Mbit/s down, 750 kbit/s up.
SLOW_4G = {"offline": False, "latency": 150, "downloadThroughput": 1.6e6 / 8, "uploadThroughput": 750e3 / 8}


def first_frame(server, page_url, link=None):
    """Navigation to the first drawn home frame in a fresh browser (cold), over `link`'s emulated
    network conditions when given."""
    browser = cdp.Browser()
    try:
        page = browser.new_page()
        page.send("Network.enable")
        if link:
            page.send("Network.emulateNetworkConditions", link)
        page.navigate(page_url, timeout=60)
        page.wait_for("performance.getEntriesByName('tilora-first-frame').length > 0", 60, "the first frame")
        ms = page.eval("performance.getEntriesByName('tilora-first-frame')[0].startTime")
        runtime = page.eval("performance.getEntriesByName('tilora-runtime')[0].startTime")
        print(f"  run: game fetched and compiled at {runtime:.0f} ms, first frame at {ms:.0f} ms")
        fetched = page.eval("performance.getEntriesByType('resource').filter(r => r.startTime <= "
                            "performance.getEntriesByName('tilora-first-frame')[0].startTime).map(r => new URL(r.name).pathname)")
        return ms, ["/index.html"] + fetched
    finally:
        browser.close()


def desktop_driver(exe, data):
    return web_test.DesktopDriver(exe, SEED, data)


def greedy_game(exe):
    """The driver lines of a greedy Classic game (each move a drag and the half second after it),
    chosen on the desktop build's states: the same lines give the same game in both builds."""
    with tempfile.TemporaryDirectory() as data:
        d = desktop_driver(exe, data)
        try:
            state = json.loads(d.until_state("frames 1\nclick btnClassic\nframes 2\nstate\n")[-1])
            moves = []
            while len(moves) < WARM_MOVES + TIMED_MOVES:
                move = web_test.best_move(state)
                web_test.check(move is not None and state["status"] == 0, f"the greedy game goes on ({len(moves)} moves)")
                moves.append(f"drag {move[0]} {move[1]} {move[2]}\nwait 0.5\n")
                state = json.loads(d.until_state(moves[-1] + "state\n")[-1])
            end = state
        finally:
            d.close()
    start = "frames 1\nclick btnClassic\nframes 2\n"
    return start + "".join(moves[:WARM_MOVES]), "".join(moves[WARM_MOVES:]), end


def main_thread_cpu_ms(pid):
    """CPU time of the process's main thread so far (the scheduler's own count, in ns)."""
    with open(f"/proc/{pid}/task/{pid}/schedstat") as f:
        return int(f.read().split()[0]) / 1e6


def renderers(browser_pid):
    """The browser's renderer processes (where a page's script and wasm run on the main thread)."""
    children, cmd = {}, {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                ppid = int(f.read().rpartition(")")[2].split()[1])
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                cmd[int(entry)] = f.read()
        except OSError:
            continue
        children.setdefault(ppid, []).append(int(entry))
    found, todo = [], [browser_pid]
    while todo:
        pid = todo.pop()
        for c in children.get(pid, []):
            todo.append(c)
            if b"--type=renderer" in cmd.get(c, b""):
                found.append(c)
    return found


def busy_board(server, exe, warm, timed):
    """One run of the timed moves in a fresh page and a fresh desktop process, both warmed by the
    game's first moves (the page then has a second at rest, in which its compiler finishes the
    optimised code in the background; a desktop left idle only runs slower). The moves go in turns of a few, the page's then the desktop's, each while
    the other idles, so that the machine's load weighs on both alike. Each turn counts the CPU
    time of the main thread that runs the game (the page's renderer, the desktop's process), as
    the scheduler counts it: time spent waiting for a core under load is not in it, in either
    build; the page's saves after the frames are taken out of its count. The desktop's data
    folder is in memory (/dev/shm where there is one), as the page's is: a disk under load would
    slow the desktop's frames and flatter the page. Returns the CPU and the wall-clock figures."""
    browser = cdp.Browser()
    shm = "/dev/shm" if os.path.isdir("/dev/shm") else None
    lines = timed.splitlines(keepends=True)
    turns = ["".join(lines[i:i + TURN_LINES]) for i in range(0, len(lines), TURN_LINES)]
    cpu = {"page": 0.0, "desktop": 0.0}
    wall = {"page": 0.0, "desktop": 0.0}
    writes, write_ms = 0, 0.0
    try:
        with tempfile.TemporaryDirectory(dir=shm) as data:
            d = desktop_driver(exe, data)
            try:
                page = browser.new_page()
                page.navigate(server.url(f"index.html?driver&seed={SEED}"))
                page.command(warm + "state")
                time.sleep(1)
                d.until_state(warm + "state\n")
                pids = renderers(browser.proc.pid)
                for turn in turns:
                    before = {p: main_thread_cpu_ms(p) for p in pids}
                    ms, n, w = page.eval(
                        "(() => { const n = Module._tilora_writes_behind(), w = Module._tilora_writes_behind_ms(); "
                        f"const t = performance.now(); window.tilora.command({json.dumps(turn + 'state')}); "
                        "const ms = performance.now() - t; "
                        "return [ms, Module._tilora_writes_behind() - n, Module._tilora_writes_behind_ms() - w]; })()")
                    cpu["page"] += max(main_thread_cpu_ms(p) - before[p] for p in pids) - w
                    wall["page"] += ms - w
                    writes += n
                    write_ms += w
                    c, t = main_thread_cpu_ms(d.proc.pid), time.monotonic()
                    d.until_state(turn + "state\n")
                    wall["desktop"] += (time.monotonic() - t) * 1000
                    cpu["desktop"] += main_thread_cpu_ms(d.proc.pid) - c
                page_state = json.loads(page.command("state"))
                desktop_state = json.loads(d.until_state("state\n")[-1])
            finally:
                d.close()
    finally:
        browser.close()
    for field in web_test.RULE_FIELDS:
        web_test.check(page_state.get(field) == desktop_state.get(field), f"both builds played the same game ({field})")
    return cpu, wall, writes, write_ms


@contextlib.contextmanager
def live_page(server, width, height, scale):
    """A phone-shaped page of the live site, touch on, started, in a browser of its own that is
    closed after."""
    browser = cdp.Browser()
    try:
        page = browser.new_page(width=width, height=height, scale=scale, touch=True)
        page.navigate(server.url())
        web_test.live_started(page)
        yield browser, page
    finally:
        browser.close()


def heap_after_touch_move(server, width, height, scale):
    with live_page(server, width, height, scale) as (browser, page):
        time.sleep(2)  # a player looks at the home screen first: its music is in by then
        web_test.play_one_touch_move(page)
        time.sleep(1)  # the clear's effects and the tray's deal have played
        return page.eval("Module.HEAP8.length")


def open_every_home_popup(page):
    """Opens and closes each of the home screen's popups in turn."""
    for popup in ("btnSetting", "btnStats", "btnRate", "btnDaily"):
        web_test.tap(page, popup)
        time.sleep(1.2)
        web_test.tap(page, "btnClose")
        time.sleep(1.2)


def heap_after_tour(server, width, height, scale):
    """The heap once every home popup has opened and closed, a touch move, the pause panel, home
    again and a Time game: the art and music of each loaded one after the other."""
    with live_page(server, width, height, scale) as (browser, page):
        time.sleep(2)
        open_every_home_popup(page)
        web_test.play_one_touch_move(page)
        for button in ("btnPause", "btnHome", "btnTime"):
            time.sleep(1.2)
            web_test.tap(page, button)
        web_test.wait_scene(page, "PlayScene")
        time.sleep(1.5)
        return page.eval("Module.HEAP8.length")


# ---- a game played by touch on the live page -------------------------------------------------

HELD = "JSON.parse(window.tilora.command('state')).tray.some(p => p && p.held)"


def settled(page, name, tries=60):
    """The node named `name` once it has stopped moving (the tray deals in)."""
    last = None
    for _ in range(tries):
        j = json.loads(page.command("find " + name))
        if j.get("found") and j.get("active") and last and (j["pageX"], j["pageY"]) == (last["pageX"], last["pageY"]):
            return j
        last = j
        time.sleep(0.05)
    return last


def greedy(state, piece):
    """The placement that fills the most of its rows and columns (lines clear every few moves)."""
    options = web_test.placements(state, piece)
    return max(options, key=lambda o: o["gain"]) if options else None


def filler(state, piece):
    """A placement that clears nothing, away from the middle: the board fills and the game ends."""
    options = web_test.placements(state, piece)
    if not options:
        return None
    size = state["grid"]["size"]
    return min(options, key=lambda o: (o["lines"], -abs(o["col"] - size / 2) - abs(o["row"] - size / 2)))


def touch_move(page, choose):
    """Lifts the tray piece a finger reaches first and drags it where `choose` says; the state
    after the drop, or None when the piece has nowhere to go (it goes back)."""
    block = settled(page, "Block0")
    if not block or not block.get("active"):
        return None
    # The piece a finger there reaches may not be one that can be played (after a revive only the
    # single blocks can): then the other slots, across the tray, at that height and a block or two
    # above and below it (the block found is the top one of a standing piece, the others' middles
    # may lie lower).
    width = page.eval("window.innerWidth")
    side = block.get("pageH") or 20
    tries = [(block["pageX"], block["pageY"], 1.5)] + \
        [(width * k / 6, block["pageY"] + dy * side, 0.5) for dy in (0, 1, 2, -1) for k in (1, 3, 5)]
    lifted = False
    for x, y, wait in tries:
        page.touch("touchStart", x, y)
        if wait_until(page, HELD, wait):
            lifted = True
            break
        page.touch("touchEnd")
    if not lifted:
        return None
    state = page.state()
    held = next(p for p in state["tray"] if p and p["held"])
    target = choose(state, held)
    if target is None:
        page.touch("touchEnd")
        return None
    web_test.steer_held_piece(page, x, y, target["col"], target["row"], 0.03)
    page.touch("touchEnd")
    page.wait_for("!" + HELD, 5, "the drop")
    return page.state()


def tap_if_shown(page, name):
    j = json.loads(page.command("find " + name))
    if j.get("found") and j.get("active"):
        page.touch("touchStart", j["pageX"], j["pageY"])
        page.touch("touchEnd")
        return True
    return False


def wait_until(page, expression, timeout):
    try:
        page.wait_for(expression, timeout)
        return True
    except TimeoutError:
        return False


def play_to_the_end(page, log):
    """Plays the game on screen with the filler to its end, takes the first continue offer's
    rewarded video to its reward, plays on to the second end, declines it and closes the
    interstitial over the card; returns once the card is up."""
    offers = 0
    for _ in range(400):
        state = page.state()
        if state.get("ad") == "rewarded":
            time.sleep(5.5)  # the countdown to the reward
            tap_if_shown(page, "btnCloseAd")
            wait_until(page, "JSON.parse(window.tilora.command('state')).ad === null", 5)
            continue
        if state.get("ad") == "interstitial":
            time.sleep(1.0)
            tap_if_shown(page, "btnCloseAd")
            wait_until(page, "JSON.parse(window.tilora.command('state')).ad === null", 5)
            return True
        if state.get("status", 0) != 0:
            # The end: its banner, then the offer, or (the daily game, the offers spent) the card.
            time.sleep(1.0)
            if json.loads(page.command("find btnWatchVideo")).get("active"):
                offers += 1
                time.sleep(0.6)
                tap_if_shown(page, "btnWatchVideo" if offers == 1 else "btnClose")
                log(f"    the end's offer {offers}: {'watched' if offers == 1 else 'declined'}")
                time.sleep(1.0)
            elif json.loads(page.command("find btnHome")).get("active") and offers != 1:
                # The card: its interstitial comes once its opening has played.
                if not wait_until(page, "JSON.parse(window.tilora.command('state')).ad === 'interstitial'", 6):
                    return True
            continue
        if touch_move(page, filler) is None:
            time.sleep(0.3)
    return False


def heap_after_whole_tour(server, width, height, scale, log):
    """The heap after every home popup, then each mode played to its end by touch (the Bomb game's
    blast among them): each end's first offer watched to its reward, the second declined, the
    card and the interstitial over it."""
    with live_page(server, width, height, scale) as (browser, page):
        time.sleep(2)
        open_every_home_popup(page)
        for mode in ("btnBomb", "btnClassic", "btnTime", "btnDaily"):
            web_test.tap(page, mode)
            if mode == "btnDaily":
                time.sleep(1.2)
                tap_if_shown(page, "btnPlayDaily")
            web_test.wait_scene(page, "PlayScene", 15)
            ended = play_to_the_end(page, log)
            log(f"  {mode[3:]}: {'played to its end' if ended else 'NOT ended'}, heap {page.eval('Module.HEAP8.length') / 2**20:.1f} MB")
            time.sleep(1.0)
            tap_if_shown(page, "btnHome")
            web_test.wait_scene(page, "HomeScene", 15)
            time.sleep(1.0)
        return page.eval("Module.HEAP8.length")


# The game's own time in each animation frame (the main loop's body, the page's work around it
# left out), the WebGL draw calls each frame made, when it started, and the touches as the page saw
# them (to tell which frame of a move the longest one is).
FRAME_PROBE = """(() => {
  window.tiloraFrames = [];
  window.tiloraTouches = [];
  let t0 = 0, calls = 0;
  for (const kind of ['touchstart', 'touchend'])
    window.addEventListener(kind, () => {
      window.tiloraTouches.push([kind, performance.now()]);
      if (console.timeStamp) console.timeStamp('tilora-' + kind);  // the same mark in a trace
    }, true);
  for (const proto of [window.WebGLRenderingContext && WebGLRenderingContext.prototype,
                       window.WebGL2RenderingContext && WebGL2RenderingContext.prototype]) {
    if (!proto || proto.tiloraCounted) continue;
    for (const name of ['drawArrays', 'drawElements']) {
      const real = proto[name];
      proto[name] = function() { calls++; return real.apply(this, arguments); };
    }
    proto.tiloraCounted = true;
  }
  Module.preMainLoop = () => { t0 = performance.now(); calls = 0; };
  Module.postMainLoop = () => { window.tiloraFrames.push([performance.now() - t0, calls, t0]); };
  return true;
})()"""


def frames_taken(page):
    return page.eval("(() => { const f = window.tiloraFrames; window.tiloraFrames = []; return f; })()")


def trace_start(page):
    page.send("Tracing.start", {"categories": "devtools.timeline,disabled-by-default-devtools.timeline",
                                "transferMode": "ReportEvents"})


def trace_frames_cpu(browser, page):
    """Ends the trace begun by trace_start; the main thread's CPU time (ms) in each animation-frame
    callback since, as the scheduler counts it: the time the thread waits for a core on a busy
    machine, or stands still under the emulated throttling, is not in it."""
    page.send("Tracing.end")
    events, done = [], False
    deadline = time.monotonic() + 120
    while not done:
        for e in browser.events:
            if e.get("method") == "Tracing.dataCollected":
                events += e["params"]["value"]
            done = done or e.get("method") == "Tracing.tracingComplete"
        browser.events = [e for e in browser.events if e.get("method") not in ("Tracing.dataCollected", "Tracing.tracingComplete")]
        if not done:
            browser.events.append(browser._read_message(deadline))
    frames = [(e["ts"] / 1000, e["tdur"] / 1000) for e in events
              if e.get("name") == "FireAnimationFrame" and e.get("ph") == "X" and "tdur" in e]
    touches = sorted((e["ts"] / 1000, e["args"]["data"]["message"][len("tilora-"):]) for e in events
                     if e.get("name") == "TimeStamp" and str(e.get("args", {}).get("data", {}).get("message", "")).startswith("tilora-"))
    return frames, touches


def cpu_place(frame, touches):
    """Where a traced frame falls: after which touch of the run, and how long after it."""
    start = frame[0]
    lifts = [t for t, kind in touches if kind == "touchstart" and t <= start]
    last = max(((t, kind) for t, kind in touches if t <= start), default=None)
    if last is None:
        return f"{frame[1]:.2f} ms, before the first touch"
    return (f"{frame[1]:.2f} ms, {len(lifts)} touches into the run, "
            f"{start - last[0]:.0f} ms after a {'lift' if last[1] == 'touchstart' else 'drop'}")


def frame_place(start, touches, move, cleared):
    """Where a frame that started at `start` falls in its move: after the lift or the drop, and
    how many frames after it."""
    last = None
    for kind, t in touches:
        if t <= start:
            last = (kind, t)
    what = "before the lift" if last is None else ("after the lift" if last[0] == "touchstart" else "after the drop")
    return {"move": move + 1, "cleared": cleared, "what": what, "since": None if last is None else start - last[1]}


def describe(frame):
    p = frame[3]
    since = "" if p["since"] is None else f" ({p['since']:.0f} ms {p['what'][6:]})"
    return (f"{frame[0]:.2f} ms, {frame[1]} draw calls, move {p['move']}{' (lines cleared)' if p['cleared'] else ''}, "
            f"{p['what']}{since}")


def percentile(values, p):
    v = sorted(values)
    return v[min(len(v) - 1, int(round(p / 100 * (len(v) - 1))))] if v else float("nan")


def throttled_frames(server, width, height, scale, rate, moves, log, traced=False):
    """At `rate` times CPU throttling: the frames of a touch drag and the move after, and of a
    greedy Classic game's touch moves (lines cleared every few moves); `traced`, the main thread's
    CPU time in each animation frame too (unthrottled only: the throttling counts as CPU time)."""
    with live_page(server, width, height, scale) as (browser, page):
        time.sleep(2)
        web_test.tap(page, "btnClassic")
        web_test.wait_scene(page, "PlayScene")
        time.sleep(1.5)
        page.eval(FRAME_PROBE)
        page.send("Emulation.setCPUThrottlingRate", {"rate": rate})
        frames, clears = [], []
        if traced:
            trace_start(page)
        for move in range(moves):
            before = page.state()
            frames_taken(page)
            page.eval("window.tiloraTouches = []")
            after = touch_move(page, greedy)
            time.sleep(1.2)  # the clear, its effects and the deal
            taken = frames_taken(page)
            cleared = after is not None and len(after["grid"]["cells"]) < len(before["grid"]["cells"])
            touches = page.eval("window.tiloraTouches")
            taken = [f + [frame_place(f[2], touches, move, cleared)] for f in taken]
            frames += taken
            if cleared:
                clears += taken
            if after is None or after.get("status", 0) != 0:
                break
        cpu = trace_frames_cpu(browser, page) if traced else ([], [])
        page.send("Emulation.setCPUThrottlingRate", {"rate": 1})
        return frames, clears, cpu


def idle_home(server, width, height, scale, seconds):
    """The home screen nobody touches, from 10 s after it came: the frames it draws a second
    (those that made draw calls) and the page's main-thread busy time as a share of a core."""
    with live_page(server, width, height, scale) as (browser, page):
        page.eval(FRAME_PROBE)
        time.sleep(10)
        frames_taken(page)
        page.send("Performance.enable")
        def busy():
            m = {x["name"]: x["value"] for x in page.send("Performance.getMetrics")["metrics"]}
            return m.get("TaskDuration", 0.0)
        t0, b0 = time.monotonic(), busy()
        time.sleep(seconds)
        t1, b1 = time.monotonic(), busy()
        taken = frames_taken(page)
        drawn = sum(1 for frame in taken if frame[1] > 0)  # [time, draw calls, start]
        return drawn / (t1 - t0), 100 * (b1 - b0) / (t1 - t0), len(taken) / (t1 - t0)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", default=os.path.join(ROOT, "build", "web", "site"))
    ap.add_argument("--desktop", default=os.path.join(ROOT, "build", "release", "tilora"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--parts", default="site,slow4g,busy,heap,frames,tour,idle",
                    help="which figures, comma-separated: site, slow4g, busy, heap, frames, tour, idle")
    args = ap.parse_args()
    parts = set(args.parts.split(","))
    print(load())
    server = cdp.Server(args.site)
    try:
        if "frames" in parts:
            p95, longest, clear95, clearMax, calls, cpu95, cpuMax = [], [], [], [], [], [], []
            for _ in range(args.runs):
                frames, clears, _ = throttled_frames(server, 390, 844, 3, 4, 12, print)
                # The same moves in a fresh page unthrottled, by the main thread's CPU time: four
                # times it is what a quiet machine's 4x throttled frame takes, whatever the load.
                traced, touches = throttled_frames(server, 390, 844, 3, 1, 12, print, traced=True)[2]
                cpu = [f[1] for f in traced] or [float("nan")]
                cpu95.append(percentile(cpu, 95)), cpuMax.append(max(cpu))
                for f in sorted(traced, key=lambda f: -f[1])[:3]:
                    print(f"  a long frame by CPU, unthrottled: {cpu_place(f, touches)}")
                ms = [f[0] for f in frames]
                cms = [f[0] for f in clears] or [float("nan")]
                drawn = [f[1] for f in frames if f[1] > 0]
                p95.append(percentile(ms, 95)), longest.append(max(ms))
                clear95.append(percentile(cms, 95)), clearMax.append(max(cms))
                calls.append(percentile(drawn, 50) if drawn else 0)
                for f in sorted(frames, key=lambda f: -f[0])[:3]:
                    print(f"  a long frame: {describe(f)}")
                print(f"  run: {len(frames)} frames of touch moves, {len(clears)} of them in moves that cleared lines; "
                      f"p95 {p95[-1]:.2f} ms, longest {longest[-1]:.2f} ms; clearing moves p95 {clear95[-1]:.2f} ms, "
                      f"longest {clearMax[-1]:.2f} ms; draw calls a drawn frame: median {calls[-1]:.0f}, "
                      f"most {max(drawn) if drawn else 0}; unthrottled, the main thread's CPU time in an animation frame: "
                      f"p95 {cpu95[-1]:.2f} ms, longest {cpuMax[-1]:.2f} ms; {load()}")
            print(f"the game's own time per frame at 4x CPU throttling, 390x844 at pixel ratio 3, greedy touch moves: "
                  f"p95 {spread(p95, ' ms')}; longest {spread(longest, ' ms')}")
            print(f"  the moves that cleared lines: p95 {spread(clear95, ' ms')}; longest {spread(clearMax, ' ms')}")
            print(f"  WebGL draw calls a drawn frame (median of the run): {spread(calls)}")
            print(f"  unthrottled, the main thread's CPU time in an animation frame, times 4 (the load left out): "
                  f"p95 {spread([4 * x for x in cpu95], ' ms')}; longest {spread([4 * x for x in cpuMax], ' ms')}")
        if "idle" in parts:
            runs = [idle_home(server, 390, 844, 3, 10) for _ in range(args.runs)]
            for drawn, cpu, loops in runs:
                print(f"  run: idle home from 10 s on: {drawn:.2f} frames drawn a second ({loops:.0f} animation frames a "
                      f"second), main thread busy {cpu:.2f} % of a core")
            print(f"idle home in the page: frames drawn a second {spread([r[0] for r in runs])}; main thread "
                  f"{spread([r[1] for r in runs], ' %')} of a core")
        if "tour" in parts:
            n = heap_after_whole_tour(server, 390, 844, 3, print)
            print(f"wasm memory, the live page at 390x844, pixel ratio 3, after every home popup and every mode "
                  f"played to its end (offers, rewarded video, card, interstitial, the Bomb blast): {n / 2**20:.1f} MB")
        if "slow4g" in parts:
            # The site as a static server sends it (gzip), over the emulated link.
            zipped = cdp.Server(args.site, gzip=True)
            try:
                times = []
                for _ in range(args.runs):
                    ms, _ = first_frame(zipped, zipped.url(), SLOW_4G)
                    times.append(ms)
                    print(f"  {load()}")
            finally:
                zipped.stop()
            print(f"navigation to the first home frame, cold, slow 4G (150 ms, 1.6 Mbit/s, gzip): {spread(times, ' ms')}")
        if not parts & {"site", "busy", "heap"}:
            return
        files = sorted(os.path.relpath(os.path.join(d, f), args.site) for d, _, fs in os.walk(args.site) for f in fs)
        total = sum(gz(os.path.join(args.site, f)) for f in files)
        times, fetched = [], []
        for _ in range(args.runs):
            ms, fetched = first_frame(server, server.url())
            times.append(ms)
        before = sum(gz(os.path.join(args.site, p.lstrip("/"))) for p in sorted(set(fetched)) if os.path.isfile(os.path.join(args.site, p.lstrip("/"))))
        print(f"site, gzip: {total / 1e6:.2f} MB whole, {before / 1e6:.2f} MB before the first frame ({', '.join(sorted(set(fetched)))})")
        print(f"navigation to the first home frame, cold: {spread(times, ' ms')}")

        warm, timed, end = greedy_game(args.desktop)
        print(f"busy board: a greedy Classic game, seed {SEED}: {WARM_MOVES} moves to warm up, then {TIMED_MOVES} timed "
              f"(score {end['score']} at the end, {len(end['grid']['cells'])} cells filled)")
        cpu_runs, wall_runs = [], []
        for _ in range(args.runs):
            cpu, wall, writes, write_ms = busy_board(server, args.desktop, warm, timed)
            cpu_runs.append(cpu)
            wall_runs.append(wall)
            print(f"  run: main thread's CPU: page {cpu['page']:.1f} ms, desktop {cpu['desktop']:.1f} ms, ratio "
                  f"{cpu['page'] / cpu['desktop']:.2f}; wall clock: page {wall['page']:.1f} ms, desktop "
                  f"{wall['desktop']:.1f} ms, ratio {wall['page'] / wall['desktop']:.2f}; the page's {writes} saves "
                  f"after the frames {write_ms:.1f} ms ({write_ms / max(1, writes):.2f} ms each); {load()}")
        for what, runs in (("main thread's CPU", cpu_runs), ("wall clock", wall_runs)):
            print(f"the {TIMED_MOVES} moves' frames, {what}: page {spread([r['page'] for r in runs], ' ms')}; "
                  f"desktop {spread([r['desktop'] for r in runs], ' ms')}")
        print(f"busy-board frame logic, page against desktop, main thread's CPU: "
              f"{spread([r['page'] / r['desktop'] for r in cpu_runs], 'x')}")
        print(f"busy-board frame logic, page against desktop, wall clock: "
              f"{spread([r['page'] / r['desktop'] for r in wall_runs], 'x')}")
        heap = []
        browser = cdp.Browser()
        try:
            page = browser.new_page()
            page.navigate(server.url(f"index.html?driver&seed={SEED}"))
            page.command(warm + timed + "state")
            heap.append(("the driver's page after the game (draws nothing)", page.eval("Module.HEAP8.length")))
        finally:
            browser.close()
        for w, h, scale in ((450, 800, 1), (390, 844, 3)):
            heap.append((f"the live page at {w}x{h}, pixel ratio {scale}, after a touch move",
                         heap_after_touch_move(server, w, h, scale)))
        heap.append(("the live page at 390x844, pixel ratio 3, after every home popup, a touch move, the pause "
                     "panel, home and a Time game", heap_after_tour(server, 390, 844, 3)))
        for what, n in heap:
            print(f"wasm memory, {what}: {n / 2**20:.1f} MB")
        print(load())
    finally:
        server.stop()


if __name__ == "__main__":
    main()
