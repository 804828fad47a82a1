#!/usr/bin/env python3
"""The browser build in Debian's Chromium, headless, over the DevTools protocol, against the site
served on 127.0.0.1 (build/web/site). One case a run:

  web_test.py --site DIR [--desktop TILORA] CASE     (CASE: home, driver, touch, reload, hidden, no_storage, second_tab, offline)

Every page has window.open stubbed; the browser resolves no host but 127.0.0.1."""
import argparse
import json
import os
import random
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402


class Failure(AssertionError):
    pass


def check(ok, what):
    if not ok:
        raise Failure(what)


def started(page, timeout=30):
    page.wait_for("window.Module && window.Module.calledRun === true && !!window.tilora", timeout, "the game to start")


def live_started(page, timeout=30):
    """The live page has run its first frames: the home scene answers `state`."""
    started(page, timeout)
    page.wait_for("(() => { try { return JSON.parse(window.tilora.command('state')).scene === 'HomeScene'; } catch (e) { return false; } })()",
                  timeout, "the home screen")


def find(page, name):
    j = json.loads(page.command("find " + name))
    check(j["found"] and j["active"], f"{name} is on screen: {j}")
    return j


def tap(page, name):
    j = find(page, name)
    page.touch("touchStart", j["pageX"], j["pageY"])
    page.touch("touchEnd")
    return j


def wait_scene(page, scene, timeout=10):
    # The scene's name shows as soon as it loads; the play fields only once its first frame has
    # built the screen, which a live page may not have run yet.
    whole = " && 'score' in s" if scene == "PlayScene" else ""
    page.wait_for(f"(s => s.scene === {json.dumps(scene)}{whole})(JSON.parse(window.tilora.command('state')))",
                  timeout, scene)


# --- PNG pixels (8-bit RGB or RGBA, as Chromium writes them) ---------------------------------
def png_pixels(data):
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "a PNG screenshot")
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            check(depth == 8 and colour in (2, 6), "an 8-bit RGB(A) PNG")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, lambda x, y: tuple(rows[y][x * channels:x * channels + 3])


# --- the cases -------------------------------------------------------------------------------
def case_home(args, server, browser):
    """The home screen drawn on a canvas at the device's pixel ratio: its night-blue background
    and the three mode buttons' colours where the buttons are."""
    page = browser.new_page(width=400, height=800, scale=2)
    page.navigate(server.url())
    live_started(page)
    page.wait_for("document.getElementById('canvas').width === 800", 10, "the canvas at twice the CSS size")
    check(page.eval("document.getElementById('canvas').height") == 1600, "canvas height at the pixel ratio")
    time.sleep(0.3)
    w, h, px = png_pixels(page.screenshot())
    check((w, h) == (800, 1600), f"screenshot size {w}x{h}")
    # The background between the buttons: deep navy to indigo, blue above red and green.
    for y in (0.22, 0.55, 0.95):
        r, g, b = px(int(w * 0.03), int(h * y))
        check(b > r and b > g and b < 140 and r < 90, f"background at {y:.2f} is night blue: {(r, g, b)}")
    # Each mode button, found by name, is drawn in its own colour: Classic blue, Time green, Bomb orange.
    def dominant(name, channel):
        j = find(page, name)
        x, y = int((j["pageX"] + j["pageW"] * 0.3) * 2), int(j["pageY"] * 2)
        colour = px(x, y)
        check(colour[channel] == max(colour) and colour[channel] > 150, f"{name} at {x},{y} is drawn in its colour: {colour}")
    dominant("btnClassic", 2)
    dominant("btnTime", 1)
    dominant("btnBomb", 0)
    check(page.eval("window.__tiloraOpened.length") == 0, "nothing was opened")
    # Share: the browser's share sheet, else the clipboard, and the toast tells which happened.
    browser.send("Browser.grantPermissions", {"origin": f"http://127.0.0.1:{server.port}",
                                              "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    tap(page, "btnShare")
    page.wait_for("JSON.parse(window.tilora.command('state')).toast !== null", 10, "the share's toast")
    shared = page.state()
    check(shared["share"] and "id=" in shared["share"]["text"], f"the share request: {shared['share']}")
    copied = page.eval("navigator.clipboard.readText().then(t => t, () => null)")
    told = shared["toast"]
    check((told == "Link copied to the clipboard") == (copied == shared["share"]["text"]),
          f"the toast {told!r} tells the truth about the clipboard ({copied!r})")
    # The settings popup has no Quit in a page; its privacy link goes to a new tab.
    tap(page, "btnSetting")
    time.sleep(0.5)
    check(not json.loads(page.command("find btnQuit"))["active"], "no Quit button")
    tap(page, "btnPrivacy")
    page.wait_for("window.__tiloraOpened.length === 1", 5, "the privacy page to open")
    check(page.eval("window.__tiloraOpened[0]").startswith("https://"), "the privacy page's address")


def driver_script(mode_button, seed, drags=70):
    rng = random.Random(seed)
    size = 10 if mode_button == "btnClassic" else 8
    lines = ["frames 1", "click " + mode_button, "frames 2", "state"]
    for i in range(drags):
        lines.append(f"drag {rng.randrange(3)} {rng.randrange(-1, size + 1)} {rng.randrange(-1, size + 1)}")
        if rng.random() < 0.3:
            lines.append(f"wait {rng.choice(['0.5', '1', '2.5'])}")
        if i % 5 == 4:
            lines.append("state")
    lines += ["wait 3", "state"]
    return "\n".join(lines) + "\n"


RULE_FIELDS = ("scene", "mode", "status", "score", "level", "life", "grid", "tray", "counters", "time")


class DesktopDriver:
    """The desktop build's headless driver through its pipes, a command at a time."""

    def __init__(self, exe, seed, data):
        self.proc = subprocess.Popen([exe, "--headless", "--seed", str(seed), "--data-dir", data], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True,
                                     env={**os.environ, "SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy"})

    def until_state(self, text):
        """Runs `text`, which ends with `state`; returns every line printed."""
        self.proc.stdin.write(text)
        self.proc.stdin.flush()
        lines = []
        while not lines or not lines[-1].startswith("{"):
            line = self.proc.stdout.readline()
            check(line, "the desktop driver ended early")
            lines.append(line.rstrip("\n"))
        return lines

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=60)


def best_move(state):
    """A greedy player's drag: the placement that fills the most of its rows and columns."""
    size = state["grid"]["size"]
    filled = {(c[0], c[1]) for c in state["grid"]["cells"] if c[2] == 2}
    best = None
    for slot, piece in enumerate(state["tray"]):
        if not piece or not piece["selectable"]:
            continue
        for col in range(size):
            for row in range(size):
                cells = [(col + dx, row + dy) for dx, dy in piece["blocks"]]
                if not all(0 <= x < size and 0 <= y < size and (x, y) not in filled for x, y in cells):
                    continue
                after = filled | set(cells)
                rows = {y for _, y in cells}
                cols = {x for x, _ in cells}
                gain = sum(sum((x, y) in after for x in range(size)) ** 2 for y in rows) + \
                    sum(sum((x, y) in after for y in range(size)) ** 2 for x in cols)
                if best is None or gain > best[0]:
                    best = (gain, slot, col, row)
    return None if best is None else best[1:]


def compare(mode, step, desktop_lines, web_lines):
    check(len(desktop_lines) == len(web_lines), f"{mode} step {step}: desktop {desktop_lines}, page {web_lines}")
    for d, w in zip(desktop_lines, web_lines):
        if not d.startswith("{"):
            check(d == w, f"{mode} step {step}: desktop {d!r}, page {w!r}")
            continue
        dj, wj = json.loads(d), json.loads(w)
        for field in RULE_FIELDS:
            check(dj.get(field) == wj.get(field), f"{mode} step {step}: {field} differs\n  desktop {dj.get(field)}\n  page    {wj.get(field)}")
    return json.loads(desktop_lines[-1])


def case_driver(args, server, browser):
    """Seeded games in ?driver pages follow the desktop build's rules in every mode: the same
    commands in lockstep (a greedy player's drags, chosen from the desktop's state), and after each
    one the score, level, cells, tray, life and time equal, as do the error lines."""
    check(args.desktop and os.path.exists(args.desktop), "the desktop build to compare with (--desktop)")
    page = browser.new_page()
    for n, mode in enumerate(("btnClassic", "btnTime", "btnBomb")):
        seed = 11 + n
        page.navigate(server.url(f"index.html?driver&seed={seed}"))
        with tempfile.TemporaryDirectory() as data:
            desktop = DesktopDriver(args.desktop, seed, data)
            try:
                step_text = f"frames 1\nclick {mode}\nframes 2\nstate\n"
                state, lines_cleared, moves, identical = None, 0, 0, True
                for step in range(120):
                    d = desktop.until_state(step_text)
                    w = page.command(step_text).splitlines()
                    identical = identical and d == w
                    before = state
                    state = compare(mode, step, d, w)
                    filled = lambda st: sum(c[2] == 2 for c in st["grid"]["cells"]) if st and "grid" in st else 0
                    if before and filled(state) < filled(before):
                        lines_cleared += 1  # a placement adds cells: fewer means lines cleared
                    if state["scene"] != "PlayScene" or state["status"] != 0:
                        break  # the game ended (or waits on its continue offer)
                    move = best_move(state)
                    if move is None:
                        step_text = "wait 3\nstate\n"
                        continue
                    moves += 1
                    # Now and then a move off the board too, which sends the piece back.
                    extra = f"drag {move[0]} -3 -3\n" if step % 17 == 5 else ""
                    step_text = extra + f"drag {move[0]} {move[1]} {move[2]}\nwait 0.5\nstate\n"
                # The end: its banner, its offer or popup, in both.
                compare(mode, "end", desktop.until_state("wait 4\nstate\n"), page.command("wait 4\nstate\n").splitlines())
            finally:
                desktop.close()
        check(moves >= 15 and lines_cleared >= 3, f"{mode}: a real game ({moves} moves, {lines_cleared} clearing moves)")
        print(f"{mode}: {moves} moves, {lines_cleared} with lines, score {state['score']}, output {'identical' if identical else 'equal in rule fields'}")
    # The driver page answers every command; a bad one is an error line, as on the desktop.
    check(page.command("nonsense 1").startswith("error: unknown command nonsense"), "an unknown command's error line")


def fitting_target(state):
    """A cell of the empty board where the held piece's first block can go, near the middle."""
    size = state["grid"]["size"]
    held = next(p for p in state["tray"] if p and p["held"])
    mid = size // 2
    for c, r in sorted(((c, r) for c in range(size) for r in range(size)), key=lambda cr: abs(cr[0] - mid) + abs(cr[1] - mid)):
        if all(0 <= c + dx < size and 0 <= r + dy < size for dx, dy in held["blocks"]):
            return c, r
    raise Failure("no cell fits the held piece")


def play_one_touch_move(page):
    """Starts Classic and drags a tray piece onto the board with a touch; returns the state after."""
    tap(page, "btnClassic")
    wait_scene(page, "PlayScene")
    before = page.state()
    check(before["score"] == 0 and not before["grid"]["cells"], "a new Classic game")
    # The first block of a tray piece (the one a finger there reaches), once the tray has dealt in.
    block, last = None, None
    for _ in range(100):
        block = find(page, "Block0")
        if last and (block["pageX"], block["pageY"]) == (last["pageX"], last["pageY"]):
            break
        last = block
        time.sleep(0.1)
    x, y = block["pageX"], block["pageY"]
    page.touch("touchStart", x, y)
    held_expr = "JSON.parse(window.tilora.command('state')).tray.some(p => p && p.held)"
    page.wait_for(held_expr, 10, f"the touch at {x},{y} to lift a piece")
    lifted = page.state()
    col, row = fitting_target(lifted)
    # Moves in steps, watching where the held piece's first block is, until it is over the cell.
    for _ in range(40):
        cell = find(page, f"{col}-{row}")
        held = next(p for p in page.state()["tray"] if p and p["held"])
        # The held piece is drawn above the others: the topmost first block is its own.
        first = find(page, "Block0")
        dx, dy = cell["pageX"] - first["pageX"], cell["pageY"] - first["pageY"]
        if abs(dx) < 2 and abs(dy) < 2:
            break
        x, y = x + dx * 0.5, y + dy * 0.5
        page.touch("touchMove", x, y)
        time.sleep(0.05)
    page.touch("touchEnd")
    page.wait_for(f"JSON.parse(window.tilora.command('state')).grid.cells.length === {len(held['blocks'])}", 10,
                  "the drop to fill the piece's cells")
    page.wait_for(f"JSON.parse(window.tilora.command('state')).score > 0", 10, "the move to score")
    after = page.state()
    check(len(after["grid"]["cells"]) == len(held["blocks"]), f"the drop filled the piece's cells: {after['grid']['cells']}")
    check(after["score"] > 0, "the move scored")
    return after


def case_touch(args, server, browser):
    """A real touch drag on the live page places a piece (the touch events of a phone)."""
    page = browser.new_page(width=390, height=844, scale=3, touch=True)
    page.navigate(server.url())
    live_started(page)
    play_one_touch_move(page)


def case_reload(args, server, browser):
    """A reload brings the game back as it was after the last settled move."""
    page = browser.new_page(touch=True)
    page.navigate(server.url())
    live_started(page)
    played = play_one_touch_move(page)
    # The move's save reaches the data folder by itself once its frame is over.
    page.wait_for("(() => { try { const j = JSON.parse(new TextDecoder().decode(FS.readFile('/data/prefs.json'))); "
                  f"return JSON.parse(j.pref_classical || '{{}}').totalScore === {played['score']}; }} catch (e) {{ return false; }} }})()",
                  5, "the move's save in the data folder")
    page.eval("window.tilora.flushed()")
    page.reload()
    live_started(page)
    tap(page, "btnClassic")
    wait_scene(page, "PlayScene")
    time.sleep(0.3)
    back = page.state()
    for field in ("score", "grid", "tray", "life", "counters"):
        check(back[field] == played[field], f"{field} after the reload: {back[field]} (was {played[field]})")


def case_hidden(args, server, browser):
    """A hidden tab runs nothing: a Time game's clock stands still behind another tab, and the
    game was saved as the tab went."""
    page = browser.new_page(touch=True)
    page.navigate(server.url())
    live_started(page)
    tap(page, "btnTime")
    wait_scene(page, "PlayScene")
    time.sleep(1)
    ticking = page.state()["time"]
    check(ticking < 180, f"the clock runs while the tab shows: {ticking}")
    other = browser.new_page()
    browser.send("Target.activateTarget", {"targetId": other.target})
    page.wait_for("document.visibilityState === 'hidden'", 10, "the tab to be hidden")
    stopped = page.state()["time"]
    time.sleep(1.5)
    check(page.state()["time"] == stopped, "the clock stands still in a hidden tab")
    saved = json.loads(json.loads(page.command("prefs"))["pref_time"])
    check(abs(saved["totalTime"] - stopped) < 0.01, f"the game was saved as the tab went: {saved['totalTime']} vs {stopped}")
    page.eval("window.tilora.flushed()")


def case_no_storage(args, server, browser):
    """Where the browser keeps no storage the game plays on in memory and says so, once."""
    page = browser.new_page(touch=True)
    page.send("Page.addScriptToEvaluateOnNewDocument",
              {"source": "Object.defineProperty(window, 'indexedDB', {value: undefined, configurable: true});"})
    page.navigate(server.url())
    live_started(page)
    page.wait_for("JSON.parse(window.tilora.command('state')).toast !== null", 10, "the toast")
    check("keeps no saves" in page.state()["toast"], f"the toast says so: {page.state()['toast']}")
    page.wait_for("JSON.parse(window.tilora.command('state')).toast === null", 10, "the toast to go")
    page.eval("Module._tilora_storage_unavailable()")  # a later failure (a full store) says nothing again
    time.sleep(0.2)
    check(page.state()["toast"] is None, "said once")
    play_one_touch_move(page)  # and the game plays on


def case_second_tab(args, server, browser):
    """A second tab of the game says that it is open in another tab and starts nothing (so it
    writes nothing); once the first tab closes, it takes over."""
    first = browser.new_page()
    first.navigate(server.url())
    live_started(first)
    second = browser.new_page()
    second.navigate(server.url())
    second.wait_for("document.getElementById('notice').textContent.includes('open in another tab')", 10, "the other-tab notice")
    time.sleep(0.5)
    check(second.eval("window.Module === undefined"), "the second tab started no game")
    first.close()
    live_started(second, 20)
    check(second.eval("getComputedStyle(document.getElementById('notice')).display") == "none", "the notice went")


def case_offline(args, server, browser):
    """After one visit the service worker serves the whole site with the server stopped: the game
    starts, its house ad shows and a game starts."""
    page = browser.new_page()
    page.navigate(server.url())
    live_started(page)
    page.wait_for("navigator.serviceWorker.controller !== null", 20, "the service worker to take the page")
    page.eval("navigator.serviceWorker.ready.then(() => caches.keys()).then(k => k.length)")
    server.stop()
    try:
        page.reload()
        live_started(page)
        check(page.eval("navigator.serviceWorker.controller !== null"), "the page came from the service worker")
        page.wait_for("JSON.parse(window.tilora.command('find PanelNativeAd')).active", 5, "the house ad on the home screen")
        tap(page, "btnTime")
        wait_scene(page, "PlayScene")
        check(page.state()["mode"] == 1, "a Time game started offline")
    finally:
        server.start()


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", required=True)
    ap.add_argument("--desktop")
    ap.add_argument("case", choices=sorted(CASES))
    args = ap.parse_args()
    check(os.path.exists(os.path.join(args.site, "index.html")), f"a built site in {args.site}")
    server = cdp.Server(args.site)
    browser = cdp.Browser()
    try:
        CASES[args.case](args, server, browser)
        print(f"web.{args.case}: passed")
        return 0
    except (Failure, TimeoutError, cdp.ProtocolError) as e:
        print(f"web.{args.case}: FAILED: {e}")
        for ev in browser.events:
            if ev.get("method") in ("Runtime.exceptionThrown", "Runtime.consoleAPICalled"):
                print("  page: " + json.dumps(ev.get("params"))[:400])
        return 1
    finally:
        browser.close()
        server.stop()


if __name__ == "__main__":
    sys.exit(main())
