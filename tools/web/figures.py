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
TIMED_MOVES = 240
TURN_LINES = 20   # driver lines a build runs in one turn (10 moves)


def gz(path):
    with open(path, "rb") as f:
        return len(gzip.compress(f.read(), compresslevel=6))


def load():
    return "load average {:.1f} / {:.1f} / {:.1f}".format(*os.getloadavg())


def spread(values, unit=""):
    return (f"median {statistics.median(values):.2f}{unit} (min {min(values):.2f}, max {max(values):.2f}, "
            f"{len(values)} runs)")


def first_frame(server, page_url):
    browser = cdp.Browser()
    try:
        page = browser.new_page()
        page.send("Network.enable")
        page.navigate(page_url)
        page.wait_for("performance.getEntriesByName('tilora-first-frame').length > 0", 30, "the first frame")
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


def heap_after_touch_move(server, width, height, scale):
    browser = cdp.Browser()
    try:
        page = browser.new_page(width=width, height=height, scale=scale, touch=True)
        page.navigate(server.url())
        web_test.live_started(page)
        time.sleep(2)  # a player looks at the home screen first: its music is in by then
        web_test.play_one_touch_move(page)
        time.sleep(1)  # the clear's effects and the tray's deal have played
        return page.eval("Module.HEAP8.length")
    finally:
        browser.close()


def heap_after_tour(server, width, height, scale):
    """The heap once every home popup has opened and closed, a touch move, the pause panel, home
    again and a Time game: the art and music of each loaded one after the other."""
    browser = cdp.Browser()
    try:
        page = browser.new_page(width=width, height=height, scale=scale, touch=True)
        page.navigate(server.url())
        web_test.live_started(page)
        time.sleep(2)
        for popup in ("btnSetting", "btnStats", "btnRate", "btnDaily"):
            web_test.tap(page, popup)
            time.sleep(1.2)
            web_test.tap(page, "btnClose")
            time.sleep(1.2)
        web_test.play_one_touch_move(page)
        for button in ("btnPause", "btnHome", "btnTime"):
            time.sleep(1.2)
            web_test.tap(page, button)
        web_test.wait_scene(page, "PlayScene")
        time.sleep(1.5)
        return page.eval("Module.HEAP8.length")
    finally:
        browser.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", default=os.path.join(ROOT, "build", "web", "site"))
    ap.add_argument("--desktop", default=os.path.join(ROOT, "build", "release", "tilora"))
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()
    print(load())
    server = cdp.Server(args.site)
    try:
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
