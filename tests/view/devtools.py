"""A client of Chromium's DevTools protocol on a pipe, for the board page's browser tests and
benchmark (tests/view/*_test, bench/view_probe).

Chromium (Debian's package, installed when missing by tools/headless_chromium) runs headless
with its protocol on file descriptors 3 (commands) and 4 (replies): no network port. Input is
sent as the browser's own mouse, wheel, touch and key events, so the page sees what a user's
hands would make.
"""

import json
import os
import subprocess
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--disable-default-apps", "--disable-extensions", "--mute-audio", "--hide-scrollbars",
         "--window-size=1280,800", "--remote-debugging-pipe"]
TIMEOUT = 120.0


def install_chromium():
    """Makes sure Chromium is installed (tools/headless_chromium installs it when missing)."""
    subprocess.run([os.path.join(ROOT, "tools", "headless_chromium"), "--version"], check=True,
                   stdout=subprocess.DEVNULL)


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

    def wait_event(self, method):
        deadline = time.time() + TIMEOUT
        while time.time() < deadline:
            for event in self.events:
                if event.get("method") == method:
                    self.events.remove(event)
                    return event
            self.events.append(self.receive())
        raise TimeoutError("no " + method)

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression[:80], result["exceptionDetails"].get("text")))
        return result.get("result", {}).get("value")

    def open_tab(self, width=1280, height=800, device_scale=1, mobile=False, touch=False):
        """A fresh tab of the given size, the one the commands go to from now on."""
        target = self.send("Target.createTarget", {"url": "about:blank"}, session=False)
        attached = self.send("Target.attachToTarget", {"targetId": target["targetId"], "flatten": True},
                             session=False)
        self.session = attached["sessionId"]
        self.send("Page.enable")
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": device_scale, "mobile": mobile})
        if touch:
            self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
        return target["targetId"]

    def navigate(self, url):
        self.send("Page.navigate", {"url": url})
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


# ------------------------------------------------------------------------ the board page

def status(browser):
    """The status bar's data: what the page says it shows (see viewer_panel.js)."""
    return browser.evaluate("Object.assign({}, document.getElementById('status').dataset)") or {}


def settle(browser):
    """Waits for two of the page's animation frames: what the input before asked for is drawn."""
    browser.send("Runtime.evaluate", {"expression": "new Promise((done) => requestAnimationFrame(() =>"
                                      " requestAnimationFrame(() => done(true))))", "awaitPromise": True})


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


# ------------------------------------------------------------------------ input

def mouse(browser, kind, x, y, **more):
    event = {"type": kind, "x": x, "y": y}
    event.update(more)
    browser.send("Input.dispatchMouseEvent", event)


MODIFIERS = {"alt": 1, "ctrl": 2, "meta": 4, "shift": 8}


def click(browser, x, y, modifiers=()):
    """A left click: the pointer moved there, pressed and released."""
    bits = sum(MODIFIERS[m] for m in modifiers)
    mouse(browser, "mouseMoved", x, y, modifiers=bits)
    mouse(browser, "mousePressed", x, y, button="left", buttons=1, clickCount=1, modifiers=bits)
    mouse(browser, "mouseReleased", x, y, button="left", buttons=0, clickCount=1, modifiers=bits)


def tap(browser, x, y):
    """A tap of one finger."""
    point = {"x": x, "y": y, "id": 1, "radiusX": 1, "radiusY": 1, "force": 1}
    browser.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [point]})
    browser.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


KEY_CODES = {"Enter": 13, "Escape": 27, "Tab": 9, "ArrowDown": 40, "ArrowUp": 38, " ": 32}


def key(browser, name, modifiers=()):
    """Presses and releases a key: a named one (Enter, Escape, Tab, ArrowDown...) or a character."""
    bits = sum(MODIFIERS[m] for m in modifiers)
    code = KEY_CODES.get(name, ord(name.upper()) if len(name) == 1 else 0)
    text = {"Enter": "\r", " ": " "}.get(name, name if len(name) == 1 else "")
    down = {"type": "rawKeyDown" if text == "" or name == "Enter" else "keyDown", "key": name,
            "windowsVirtualKeyCode": code, "modifiers": bits}
    if name == "Enter":
        browser.send("Input.dispatchKeyEvent", dict(down, type="rawKeyDown"))
        browser.send("Input.dispatchKeyEvent", {"type": "char", "key": name, "text": "\r", "windowsVirtualKeyCode": code,
                                                "modifiers": bits})
    else:
        if text:
            down["text"] = text
        browser.send("Input.dispatchKeyEvent", down)
    browser.send("Input.dispatchKeyEvent", {"type": "keyUp", "key": name, "windowsVirtualKeyCode": code,
                                            "modifiers": bits})


def type_text(browser, text):
    browser.send("Input.insertText", {"text": text})
