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
    page.wait_for(f"JSON.parse(window.tilora.command('state')).scene === {json.dumps(scene)}", timeout, scene)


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


def case_driver(args, server, browser):
    """Seeded driver scripts in ?driver pages give the desktop build's rules, in every mode: the
    score, level, cells, tray, life and time of every state line, and the same error lines."""
    check(args.desktop and os.path.exists(args.desktop), "the desktop build to compare with (--desktop)")
    page = browser.new_page()
    for n, mode in enumerate(("btnClassic", "btnTime", "btnBomb")):
        seed = 11 + n
        script = driver_script(mode, seed)
        with tempfile.TemporaryDirectory() as data:
            desktop = subprocess.run([args.desktop, "--headless", "--seed", str(seed), "--data-dir", data], input=script,
                                     capture_output=True, text=True, timeout=600,
                                     env={**os.environ, "SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy"}).stdout
        page.navigate(server.url(f"index.html?driver&seed={seed}"))
        web = page.command(script)
        d_lines, w_lines = desktop.splitlines(), web.splitlines()
        check(len(d_lines) == len(w_lines), f"{mode}: {len(w_lines)} lines in the page, {len(d_lines)} on the desktop")
        states = 0
        for i, (d, w) in enumerate(zip(d_lines, w_lines)):
            if d.startswith("{"):
                dj, wj = json.loads(d), json.loads(w)
                for field in RULE_FIELDS:
                    check(dj.get(field) == wj.get(field), f"{mode} line {i + 1}: {field} differs\n  desktop {dj.get(field)}\n  page    {wj.get(field)}")
                states += 1
            else:
                check(d == w, f"{mode} line {i + 1}: desktop {d!r}, page {w!r}")
        last = json.loads(d_lines[-1])
        check(states >= 10 and last["scene"] == "PlayScene" and last["score"] > 0, f"{mode}: the script played ({last.get('score')})")
        print(f"{mode}: {states} states equal, score {last['score']}, output {'identical' if desktop == web else 'equal in rule fields'}")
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
