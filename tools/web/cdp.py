"""A small DevTools-protocol client for Debian's Chromium, headless, over --remote-debugging-pipe
(JSON messages ending in a NUL byte on file descriptors 3 and 4), and a static file server on
127.0.0.1 that can be stopped and started again. The browser reaches no other address."""
import base64
import fcntl
import functools
import gzip
import io
import http.server
import json
import os
import select
import shutil
import subprocess
import tempfile
import threading
import time

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"

# Every page under test: no window opens, no link leaves the machine.
STUB_OPEN = """
window.__tiloraOpened = [];
window.open = function (url) { window.__tiloraOpened.push(String(url)); return null; };
"""


class ProtocolError(RuntimeError):
    pass


class Browser:
    def __init__(self, user_data_dir=None):
        self.own_dir = user_data_dir is None
        self.user_data_dir = user_data_dir or tempfile.mkdtemp(prefix="tilora-chromium-")
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        flags = ["--headless", "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--no-first-run", "--no-default-browser-check", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                 "--user-data-dir=" + self.user_data_dir, "--remote-debugging-pipe",
                 # Nothing but the loopback server resolves.
                 "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
                 "--window-size=450,800", "about:blank"]
        if os.geteuid() == 0:
            flags.insert(1, "--no-sandbox")

        # The child's ends, moved out of the way of 3 and 4 and then onto them.
        high_r = fcntl.fcntl(to_browser_r, fcntl.F_DUPFD, 10)
        high_w = fcntl.fcntl(from_browser_w, fcntl.F_DUPFD, 10)

        def pipes():
            os.dup2(high_r, 3)
            os.dup2(high_w, 4)

        self.proc = subprocess.Popen([CHROMIUM] + flags, pass_fds=(3, 4, high_r, high_w), preexec_fn=pipes,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for fd in {to_browser_r, from_browser_w, high_r, high_w}:
            os.close(fd)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.send("Target.setDiscoverTargets", {"discover": True})

    def close(self):
        try:
            self.send("Browser.close", timeout=5)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)
        if self.own_dir:
            shutil.rmtree(self.user_data_dir, ignore_errors=True)

    def _read_message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("no answer from the browser")
            ready, _, _ = select.select([self.from_browser], [], [], left)
            if ready:
                chunk = os.read(self.from_browser, 1 << 20)
                if not chunk:
                    raise ProtocolError("the browser closed its pipe")
                self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def send(self, method, params=None, session=None, timeout=30):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            reply = self._read_message(deadline)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise ProtocolError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            self.events.append(reply)

    def wait_event(self, method, session=None, timeout=30, where=lambda params: True):
        deadline = time.monotonic() + timeout
        while True:
            for i, e in enumerate(self.events):
                if e.get("method") == method and (session is None or e.get("sessionId") == session) and where(e.get("params", {})):
                    return self.events.pop(i)["params"]
            self.events.append(self._read_message(deadline))

    def new_page(self, width=450, height=800, scale=1.0, touch=False):
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        return Page(self, target, session, width, height, scale, touch)


class Page:
    def __init__(self, browser, target, session, width, height, scale, touch):
        self.browser, self.target, self.session = browser, target, session
        self.send("Page.enable")
        self.send("Runtime.enable")
        self.send("Page.addScriptToEvaluateOnNewDocument", {"source": STUB_OPEN})
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": touch})
        if touch:
            self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def send(self, method, params=None, timeout=30):
        return self.browser.send(method, params, self.session, timeout)

    def navigate(self, url, timeout=30):
        self.browser.events = [e for e in self.browser.events if e.get("sessionId") != self.session]
        self.send("Page.navigate", {"url": url})
        self.browser.wait_event("Page.loadEventFired", self.session, timeout)

    def reload(self, timeout=30):
        self.browser.events = [e for e in self.browser.events if e.get("sessionId") != self.session]
        self.send("Page.reload", {"ignoreCache": False})
        self.browser.wait_event("Page.loadEventFired", self.session, timeout)

    def eval(self, expression, timeout=60):
        result = self.send("Runtime.evaluate", {"expression": expression, "awaitPromise": True, "returnByValue": True},
                           timeout=timeout)
        if "exceptionDetails" in result:
            raise ProtocolError(f"{expression[:80]}: {result['exceptionDetails'].get('exception', {}).get('description', result['exceptionDetails'])}")
        return result["result"].get("value")

    def command(self, text, timeout=120):
        """What window.tilora.command answers for `text`."""
        return self.eval(f"Promise.resolve(window.tilora.command({json.dumps(text)}))", timeout)

    def state(self):
        return json.loads(self.command("state"))

    def wait_for(self, expression, timeout=30, what=None):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.eval(expression):
                return
            time.sleep(0.05)
        raise TimeoutError(f"waited {timeout} s for {what or expression}")

    def screenshot(self):
        return base64.b64decode(self.send("Page.captureScreenshot", {"format": "png"})["data"])

    def touch(self, kind, x=None, y=None):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1, "radiusX": 4, "radiusY": 4, "force": 1}]
        self.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def close(self):
        self.browser.send("Target.closeTarget", {"targetId": self.target})


class _Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".webmanifest": "application/manifest+json", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


class _Gzip(_Quiet):
    """Each file compressed with gzip (level 6) for a browser that accepts it, as static servers
    send them: a throttled link then carries the bytes a phone's would."""
    cache = {}

    def send_head(self):
        path = self.translate_path(self.path)
        if "gzip" not in self.headers.get("Accept-Encoding", "") or not os.path.isfile(path):
            return super().send_head()
        stamp = os.stat(path).st_mtime_ns
        body = self.cache.get((path, stamp))
        if body is None:
            with open(path, "rb") as f:
                body = gzip.compress(f.read(), compresslevel=6)
            self.cache[(path, stamp)] = body
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        return io.BytesIO(body)


class Server:
    """The site on 127.0.0.1, on a port of its own that stays the same across stop and start;
    with `gzip`, files go compressed to a browser that accepts it."""

    def __init__(self, root, gzip=False):
        self.root = root
        self.gzip = gzip
        self.port = 0
        self.httpd = None
        self.start()

    def start(self):
        handler = functools.partial(_Gzip if self.gzip else _Quiet, directory=self.root)
        http.server.ThreadingHTTPServer.allow_reuse_address = True
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", self.port), handler)
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        if self.httpd:
            self.httpd.shutdown()
            self.httpd.server_close()
            self.httpd = None

    def url(self, path="index.html"):
        return f"http://127.0.0.1:{self.port}/{path}"
