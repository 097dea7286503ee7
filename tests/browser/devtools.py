"""A headless Chromium driven over the DevTools protocol.

One websocket to the browser, one flat session per tab. Events are kept per session, and every
console error, uncaught exception and failed resource load a tab reports is collected in its
`errors` list, so a check can say "no console error" after the fact.
"""

import base64
import json
import os
import shutil
import subprocess
import time
import urllib.parse

import websocket


class DevToolsError(Exception):
    pass


class Browser:
    def __init__(self, executable, profile_dir, log_path, window=(1000, 800)):
        shutil.rmtree(profile_dir, ignore_errors=True)
        os.makedirs(profile_dir)
        args = [
            executable,
            "--headless",
            "--disable-gpu",
            "--disable-dev-shm-usage",
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-extensions",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-default-apps",
            "--password-store=basic",
            "--use-mock-keychain",
            "--mute-audio",
            "--no-proxy-server",
            f"--window-size={window[0]},{window[1]}",
            f"--user-data-dir={profile_dir}",
            "--remote-debugging-port=0",
            "about:blank",
        ]
        if os.geteuid() == 0:
            # Chromium's sandbox refuses to run as root.
            args.insert(1, "--no-sandbox")
        self._log = open(log_path, "wb")
        self.proc = subprocess.Popen(
            args, stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.STDOUT
        )
        self._profile = profile_dir
        self._next_id = 0
        self._events = []  # (sessionId, method, params), oldest first
        self.tabs = {}  # sessionId -> Tab
        self.ws = None
        try:
            self.ws = websocket.create_connection(
                self._endpoint(profile_dir), timeout=30, suppress_origin=True
            )
        except BaseException:
            self.close()
            raise

    def _endpoint(self, profile_dir):
        # The browser writes its port and path there once it listens.
        port_file = os.path.join(profile_dir, "DevToolsActivePort")
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise DevToolsError(f"chromium exited with status {self.proc.returncode}")
            try:
                with open(port_file) as f:
                    lines = f.read().split("\n")
                if len(lines) >= 2 and lines[1]:
                    return f"ws://127.0.0.1:{int(lines[0])}{lines[1]}"
            except (OSError, ValueError):
                pass
            time.sleep(0.05)
        raise DevToolsError("chromium did not open its DevTools port")

    def _receive(self, timeout):
        self.ws.settimeout(max(timeout, 0.01))
        try:
            message = json.loads(self.ws.recv())
        except websocket.WebSocketTimeoutException:
            return None
        if "method" in message:
            session = message.get("sessionId")
            tab = self.tabs.get(session)
            if tab is not None:
                tab._note(message["method"], message.get("params", {}))
            self._events.append((session, message["method"], message.get("params", {})))
        return message

    def send(self, method, params=None, session=None, timeout=30):
        self._next_id += 1
        request = {"id": self._next_id, "method": method, "params": params or {}}
        if session:
            request["sessionId"] = session
        self.ws.send(json.dumps(request))
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise DevToolsError(f"{method}: no answer in {timeout} s")
            message = self._receive(left)
            if message is not None and message.get("id") == self._next_id:
                if "error" in message:
                    raise DevToolsError(f"{method}: {message['error'].get('message')}")
                return message.get("result", {})

    def wait_event(self, session, method, predicate=lambda p: True, timeout=30):
        """Returns the params of the first matching event, queued or yet to come, and drops it."""
        deadline = time.monotonic() + timeout
        while True:
            for i, (s, m, p) in enumerate(self._events):
                if s == session and m == method and predicate(p):
                    del self._events[i]
                    return p
            left = deadline - time.monotonic()
            if left <= 0:
                raise DevToolsError(f"no {method} in {timeout} s")
            self._receive(left)

    def wait_any(self, session, timeout=30):
        """Waits for the next message from the browser, whatever it is; DevToolsError when none
        comes in `timeout` seconds."""
        if self._receive(timeout) is None:
            raise DevToolsError(f"no event in {timeout} s")

    def drop_events(self, session):
        self._events = [e for e in self._events if e[0] != session]

    def new_tab(self):
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})[
            "sessionId"
        ]
        tab = Tab(self, target, session)
        self.tabs[session] = tab
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.send(f"{domain}.enable", session=session)
        return tab

    def close(self):
        if self.ws is not None:
            try:
                self.send("Browser.close", timeout=5)
            except (DevToolsError, OSError, websocket.WebSocketException):
                pass
            self.ws.close()
            self.ws = None
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self._log.close()
        shutil.rmtree(self._profile, ignore_errors=True)


class Tab:
    def __init__(self, browser, target, session):
        self.browser = browser
        self.target = target
        self.session = session
        self.errors = []
        self.listeners = []  # called with (method, params) of every event of the tab

    def _note(self, method, params):
        for listener in self.listeners:
            listener(method, params)
        if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params["args"])
            self.errors.append(f"console.{params['type']}: {text}")
        elif method == "Runtime.exceptionThrown":
            details = params["exceptionDetails"]
            text = details.get("exception", {}).get("description", details.get("text"))
            self.errors.append(f"uncaught: {text}")
        elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
            entry = params["entry"]
            if urllib.parse.urlsplit(entry.get("url", "")).path == "/favicon.ico":
                return  # asked for by the browser itself, not by the page
            self.errors.append(f"{entry['source']}: {entry['text']} {entry.get('url', '')}")

    def send(self, method, params=None, timeout=30):
        return self.browser.send(method, params, session=self.session, timeout=timeout)

    def navigate(self, url, timeout=30):
        """Loads `url` and waits for its load event; returns (error text, HTTP status or None)."""
        self.browser.drop_events(self.session)
        result = self.send("Page.navigate", {"url": url}, timeout=timeout)
        if result.get("errorText"):
            return result["errorText"], None
        loader = result.get("loaderId")
        self.browser.wait_event(self.session, "Page.loadEventFired", timeout=timeout)
        status = None
        for s, m, p in self.browser._events:
            if (
                s == self.session
                and m == "Network.responseReceived"
                and p.get("loaderId") == loader
                and p.get("type") == "Document"
            ):
                status = p["response"].get("status")
        return None, status

    def evaluate(self, expression, context=None, timeout=30):
        params = {"expression": expression, "returnByValue": True, "awaitPromise": True}
        if context is not None:
            params["contextId"] = context
        result = self.send("Runtime.evaluate", params, timeout=timeout)
        if "exceptionDetails" in result:
            raise DevToolsError(f"evaluate: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    def frames(self):
        """The child frames of the page: {name: (frameId, url)}."""
        tree = self.send("Page.getFrameTree")["frameTree"]
        return {
            c["frame"].get("name", ""): (c["frame"]["id"], c["frame"]["url"])
            for c in tree.get("childFrames", [])
        }

    def frame_context(self, frame_id):
        # An isolated world reads a frame's document whatever its origin (file:// pages are
        # opaque origins to one another).
        return self.send("Page.createIsolatedWorld", {"frameId": frame_id, "worldName": "suite"})[
            "executionContextId"
        ]

    def click(self, x, y):
        self.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})
        for kind in ("mousePressed", "mouseReleased"):
            self.send(
                "Input.dispatchMouseEvent",
                {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1},
            )

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
