"""Headless Chromium driven through its DevTools protocol on a pipe (no network port).

The one client of the project's browser scripts (bench/view_probe, tests/view/*): Chromium from
Debian's package (tools/headless_chromium installs it when missing) started with the same flags
that keep it off the network, a page opened in a tab of a chosen size and device scale, and the
real input events the protocol sends (mouse, wheel, keys, touch). Import it with
`sys.dont_write_bytecode = True` first: the scripts leave no files behind in the tree.
"""

import json
import os
import subprocess
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CHROMIUM = os.path.join(ROOT, "tools", "headless_chromium")
FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--disable-default-apps", "--disable-extensions", "--mute-audio", "--hide-scrollbars",
         "--window-size=1280,800", "--remote-debugging-pipe"]
TIMEOUT = 120.0


def ensure_chromium():
    """Installs Debian's chromium when it is missing (through tools/headless_chromium)."""
    subprocess.run([CHROMIUM, "--version"], check=True, stdout=subprocess.DEVNULL)


class Browser:
    """Chromium with its DevTools protocol on file descriptors 3 (commands) and 4 (replies)."""

    def __init__(self, profile):
        command_read, self.command_write = os.pipe()
        self.reply_read, reply_write = os.pipe()

        def plumb():
            # Through spare numbers first: either end may already sit at 3 or 4.
            spare_read, spare_write = os.dup(command_read), os.dup(reply_write)
            os.dup2(spare_read, 3)
            os.dup2(spare_write, 4)

        self.process = subprocess.Popen(["chromium"] + FLAGS + ["--user-data-dir=" + profile, "about:blank"],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, close_fds=False, preexec_fn=plumb)
        os.close(command_read)
        os.close(reply_write)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.session = None

    def send(self, method, params=None, session=True):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.command_write, json.dumps(message).encode() + b"\0")
        while True:
            reply = self.receive()
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            self.events.append(reply)

    def receive(self):
        deadline = time.time() + TIMEOUT
        while b"\0" not in self.buffer:
            if time.time() > deadline:
                raise TimeoutError("no answer from chromium")
            chunk = os.read(self.reply_read, 1 << 20)
            if not chunk:
                raise RuntimeError("chromium went away")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def wait_event(self, method, timeout=TIMEOUT):
        deadline = time.time() + timeout
        while time.time() < deadline:
            for event in self.events:
                if event.get("method") == method:
                    self.events.remove(event)
                    return event
            self.events.append(self.receive())
        raise TimeoutError("no " + method)

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True})
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression[:80], result["exceptionDetails"].get("exception", {})
                                           .get("description", result["exceptionDetails"].get("text"))))
        return result.get("result", {}).get("value")

    def open_tab(self, width=1280, height=800, device_scale=1, mobile=False):
        """A new tab, attached, of the given size in CSS pixels and device pixels per CSS pixel."""
        target = self.send("Target.createTarget", {"url": "about:blank"}, session=False)
        attached = self.send("Target.attachToTarget", {"targetId": target["targetId"], "flatten": True},
                             session=False)
        self.session = attached["sessionId"]
        self.send("Page.enable")
        self.resize(width, height, device_scale, mobile)

    def resize(self, width, height, device_scale=1, mobile=False):
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": device_scale, "mobile": mobile})

    def navigate(self, url):
        self.send("Page.navigate", {"url": url})
        self.wait_event("Page.loadEventFired")

    def reload(self):
        self.send("Page.reload")
        self.wait_event("Page.loadEventFired")

    def close(self):
        try:
            self.send("Browser.close", session=False)
        except (RuntimeError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()

    # ------------------------------------------------------------------ input events

    def mouse(self, kind, x, y, **more):
        event = {"type": kind, "x": x, "y": y}
        event.update(more)
        self.send("Input.dispatchMouseEvent", event)

    def click(self, x, y, modifiers=0):
        for kind, buttons in (("mousePressed", 1), ("mouseReleased", 0)):
            self.mouse(kind, x, y, button="left", buttons=buttons, clickCount=1, modifiers=modifiers)

    def wheel(self, x, y, delta):
        self.mouse("mouseWheel", x, y, deltaX=0, deltaY=delta)

    def key(self, key, code=None, text=None, virtual=0, modifiers=0):
        """Presses and releases one key: `key` as the page's event.key, `text` typed by it."""
        for kind in ("rawKeyDown", "char", "keyUp"):
            if kind == "char" and text is None:
                continue
            event = {"type": kind, "key": key, "code": code or key, "windowsVirtualKeyCode": virtual,
                     "modifiers": modifiers}
            if kind == "char":
                event["text"] = text
            self.send("Input.dispatchKeyEvent", event)

    def type_text(self, text):
        self.send("Input.insertText", {"text": text})

    def tap(self, x, y):
        for kind, points in (("touchStart", [{"x": x, "y": y}]), ("touchEnd", [])):
            self.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})


# ---------------------------------------------------------------------- the board page

def status(browser):
    """The data that the board page's status bar carries."""
    return browser.evaluate("Object.assign({}, document.getElementById('status').dataset)") or {}


def wait_until_drawn(browser, after_frames=-1):
    """Waits until the page has drawn every tile of its view (a frame after `after_frames`)."""
    deadline = time.time() + TIMEOUT
    while time.time() < deadline:
        now = status(browser)
        if now.get("drawMs") is not None and now.get("pending", "0") == "0" and \
                int(now.get("frames", after_frames + 1)) > after_frames:
            return now
        time.sleep(0.02)
    raise TimeoutError("the page did not finish drawing")
