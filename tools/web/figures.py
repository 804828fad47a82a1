#!/usr/bin/env python3
"""The browser build's figures, measured in Debian's Chromium (headless) against build/web/site:

  tools/web/figures.py [--site build/web/site] [--desktop build/release/tilora] [--runs 5]

- the site as transferred with gzip (level 6, as static servers compress), whole and what the page
  fetches before its first frame;
- navigation to the first drawn home frame, each run in a fresh browser (cold cache);
- the same seeded game through the driver in the page and in the desktop build: time of its
  frames' logic in each, and their ratio;
- the wasm memory of the page after that game."""
import argparse
import gzip
import json
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import cdp  # noqa: E402
import web_test  # noqa: E402


def gz(path):
    with open(path, "rb") as f:
        return len(gzip.compress(f.read(), compresslevel=6))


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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", default=os.path.join(ROOT, "build", "web", "site"))
    ap.add_argument("--desktop", default=os.path.join(ROOT, "build", "release", "tilora"))
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()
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
        print(f"navigation to the first home frame, cold: median {statistics.median(times):.0f} ms "
              f"(min {min(times):.0f}, max {max(times):.0f}, {args.runs} runs)")

        # The same seeded game in each build, its frames' logic timed inside it: 120 drags after
        # 120 others that warmed the build up (every template, pool and effect loaded once, the
        # browser's optimising compiler at work), on the same board, restored from its save.
        setup = web_test.driver_script("btnClassic", 11, drags=120) + "click btnPause\nclick btnHome\nframes 2\nclick btnClassic\nframes 2\n"
        play = web_test.driver_script("btnClassic", 12, drags=120).partition("state\n")[2]
        browser = cdp.Browser()
        try:
            page = browser.new_page()
            page.navigate(server.url("index.html?driver&seed=11"))
            warm = page.command(setup + "state")
            web_ms = page.eval(f"(() => {{ const t = performance.now(); window.tilora.command({json.dumps(play)}); return performance.now() - t; }})()")
            heap = page.eval("Module.HEAP8.length")
        finally:
            browser.close()
        proc = subprocess.Popen([args.desktop, "--headless", "--seed", "11", "--data-dir", "/tmp/tilora-figures"],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                env={**os.environ, "SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy"})
        proc.stdin.write(setup + "find tilora-start\n")
        proc.stdin.flush()
        while '"tilora-start"' not in proc.stdout.readline():
            pass
        t = time.monotonic()
        proc.stdin.write(play + "find tilora-end\n")
        proc.stdin.flush()
        while '"tilora-end"' not in proc.stdout.readline():
            pass
        desktop_ms = (time.monotonic() - t) * 1000
        proc.stdin.close()
        proc.wait()
        print("the warmed game: " + warm.splitlines()[-1][:160])
        print(f"a seeded 120-drag Classic game's frames: page {web_ms:.0f} ms, desktop {desktop_ms:.0f} ms, "
              f"ratio {web_ms / desktop_ms:.2f}")
        print(f"wasm memory after it: {heap / 2**20:.0f} MB")
    finally:
        server.stop()


if __name__ == "__main__":
    main()
