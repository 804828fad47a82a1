"""The figures tool's pages (tools/web/figures.py): the live game and the driver page in Debian's
Chromium over the DevTools protocol (cdp.py), and the desktop build's driver to compare with.
The browser tests are tests/web (Playwright)."""
import json
import os
import subprocess
import sys
import time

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


def placements(state, piece):
    """Every cell where `piece`'s first block can go on the board of `state`, with the lines it fills."""
    size = state["grid"]["size"]
    filled = {(c[0], c[1]) for c in state["grid"]["cells"] if c[2] == 2}
    out = []
    for col in range(size):
        for row in range(size):
            cells = [(col + dx, row + dy) for dx, dy in piece["blocks"]]
            if not all(0 <= x < size and 0 <= y < size and (x, y) not in filled for x, y in cells):
                continue
            after = filled | set(cells)
            lines = sum(all((x, y) in after for x in range(size)) for y in {y for _, y in cells}) + \
                sum(all((x, y) in after for y in range(size)) for x in {x for x, _ in cells})
            gain = sum(sum((x, y) in after for x in range(size)) ** 2 for y in {y for _, y in cells}) + \
                sum(sum((x, y) in after for y in range(size)) ** 2 for x in {x for x, _ in cells})
            out.append({"col": col, "row": row, "lines": lines, "gain": gain})
    return out


def best_move(state):
    """A greedy player's drag: the placement that fills the most of its rows and columns."""
    best = None
    for slot, piece in enumerate(state["tray"]):
        if not piece or not piece["selectable"]:
            continue
        for option in placements(state, piece):
            if best is None or option["gain"] > best[0]:
                best = (option["gain"], slot, option["col"], option["row"])
    return None if best is None else best[1:]


def fitting_target(state):
    """A cell of the empty board where the held piece's first block can go, near the middle."""
    size = state["grid"]["size"]
    held = next(p for p in state["tray"] if p and p["held"])
    mid = size // 2
    for c, r in sorted(((c, r) for c in range(size) for r in range(size)), key=lambda cr: abs(cr[0] - mid) + abs(cr[1] - mid)):
        if all(0 <= c + dx < size and 0 <= r + dy < size for dx, dy in held["blocks"]):
            return c, r
    raise Failure("no cell fits the held piece")


def steer_held_piece(page, x, y, col, row, pause):
    """Moves the finger at x, y in steps, watching where the held piece's first block is, until it
    is over cell (col, row); the finger stays down."""
    for _ in range(40):
        cell = find(page, f"{col}-{row}")
        # The held piece is drawn above the others: the topmost first block is its own.
        first = find(page, "Block0")
        dx, dy = cell["pageX"] - first["pageX"], cell["pageY"] - first["pageY"]
        if abs(dx) < 2 and abs(dy) < 2:
            return
        x, y = x + dx * 0.5, y + dy * 0.5
        page.touch("touchMove", x, y)
        time.sleep(pause)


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
    held = next(p for p in page.state()["tray"] if p and p["held"])
    steer_held_piece(page, x, y, col, row, 0.05)
    page.touch("touchEnd")
    page.wait_for(f"JSON.parse(window.tilora.command('state')).grid.cells.length === {len(held['blocks'])}", 10,
                  "the drop to fill the piece's cells")
    page.wait_for(f"JSON.parse(window.tilora.command('state')).score > 0", 10, "the move to score")
    after = page.state()
    check(len(after["grid"]["cells"]) == len(held["blocks"]), f"the drop filled the piece's cells: {after['grid']['cells']}")
    check(after["score"] > 0, "the move scored")
    return after
