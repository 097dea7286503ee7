"""A headless Chromium driven over the DevTools protocol.

One websocket to the browser, one flat session per tab. Events are kept per session, and every
console error, uncaught exception and failed resource load a tab reports is collected in its
`errors` list, so a check can say "no console error" after the fact.

Nothing here waits by the clock. A load is over when the browser says that the document it
started has fired its load event (a frameset's waits for its frames); a click is followed by a
round trip through the page, after which the browser has told of every navigation the click
asked for, so that a check knows whether the click started one, and which, and waits for that
document. A check reads a document only once it has loaded, and never one that was replaced.
"""

import base64
import json
import os
import queue
import shutil
import subprocess
import threading
import time
import urllib.parse

import websocket


class DevToolsError(Exception):
    pass


# A safety net, never the normal path: every wait here ends on an event the browser sends (an
# answer, a load event, a request finished). The bound is only there so that a browser that
# hangs ends the run instead of blocking it, and is far beyond what any step takes on a machine
# whose every core is busy.
TIMEOUT = 600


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
            args, stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.PIPE
        )
        # The browser names its endpoint on stderr once it listens; the rest goes to the log.
        self._endpoints = queue.Queue()
        self._stderr = threading.Thread(target=self._copy_stderr, daemon=True)
        self._stderr.start()
        self._profile = profile_dir
        self._next_id = 0
        self._events = []  # (sessionId, method, params), oldest first
        self.tabs = {}  # sessionId -> Tab
        self.ws = None
        try:
            try:
                endpoint = self._endpoints.get(timeout=TIMEOUT)
            except queue.Empty:
                raise DevToolsError("chromium did not open its DevTools port") from None
            if endpoint is None:
                raise DevToolsError(f"chromium exited with status {self.proc.wait()}")
            self.ws = websocket.create_connection(
                endpoint, timeout=TIMEOUT, suppress_origin=True
            )
        except BaseException:
            self.close()
            raise

    def _copy_stderr(self):
        marker = b"DevTools listening on "
        for line in self.proc.stderr:
            self._log.write(line)
            self._log.flush()
            if line.startswith(marker):
                self._endpoints.put(line[len(marker) :].strip().decode())
        self._endpoints.put(None)  # the browser has ended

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

    def send(self, method, params=None, session=None, timeout=TIMEOUT):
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

    def wait_event(self, session, method, predicate=lambda p: True, timeout=TIMEOUT):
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

    def wait_any(self, deadline):
        """Waits for the next message from the browser, whatever it is; DevToolsError when none
        comes before `deadline` (a time.monotonic() value)."""
        left = deadline - time.monotonic()
        if left <= 0 or self._receive(left) is None:
            raise DevToolsError("the browser went quiet for minutes")

    def find_event(self, session, method, predicate=lambda p: True):
        """The params of the first matching event received so far, or None; it is kept."""
        for s, m, p in self._events:
            if s == session and m == method and predicate(p):
                return p
        return None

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
        # Each frame's load event, told with the document (loader) it belongs to.
        self.send("Page.setLifecycleEventsEnabled", {"enabled": True}, session=session)
        return tab

    def close(self):
        if self.ws is not None:
            try:
                self.send("Browser.close", timeout=60)
            except (DevToolsError, OSError, websocket.WebSocketException):
                pass
            self.ws.close()
            self.ws = None
        try:
            self.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self._stderr.join()
        self.proc.stderr.close()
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

    def send(self, method, params=None, timeout=TIMEOUT):
        return self.browser.send(method, params, session=self.session, timeout=timeout)

    def wait_event(self, method, predicate=lambda p: True, timeout=TIMEOUT):
        return self.browser.wait_event(self.session, method, predicate, timeout)

    def wait_loaded(self, frame_id, loader, timeout=TIMEOUT):
        """Waits for the load event of the document `loader` brought into frame `frame_id`."""
        self.wait_event(
            "Page.lifecycleEvent",
            lambda p: p["frameId"] == frame_id and p["loaderId"] == loader and p["name"] == "load",
            timeout,
        )

    def navigate(self, url, timeout=TIMEOUT):
        """Loads `url` and waits for its load event; returns (error text, HTTP status or None)."""
        self.browser.drop_events(self.session)
        result = self.send("Page.navigate", {"url": url}, timeout=timeout)
        if result.get("errorText"):
            return result["errorText"], None
        loader = result.get("loaderId")
        if loader is None:
            return "a navigation within the document shown", None
        self.wait_loaded(result["frameId"], loader, timeout)
        response = self.wait_event(
            "Network.responseReceived",
            lambda p: p.get("loaderId") == loader and p.get("type") == "Document",
            timeout,
        )
        return None, response["response"].get("status")

    def evaluate(self, expression, context=None, timeout=TIMEOUT):
        params = {"expression": expression, "returnByValue": True, "awaitPromise": True}
        if context is not None:
            params["contextId"] = context
        result = self.send("Runtime.evaluate", params, timeout=timeout)
        if "exceptionDetails" in result:
            raise DevToolsError(f"evaluate: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    def frame_tree(self):
        """The child frames of the page: {name: frame}, each as Page.getFrameTree gives it (id,
        url, loaderId ...)."""
        tree = self.send("Page.getFrameTree")["frameTree"]
        return {c["frame"].get("name", ""): c["frame"] for c in tree.get("childFrames", [])}

    def frames(self):
        """The child frames of the page: {name: (frameId, url)}."""
        return {name: (f["id"], f["url"]) for name, f in self.frame_tree().items()}

    def frame_context(self, frame_id):
        # An isolated world reads a frame's document whatever its origin (file:// pages are
        # opaque origins to one another).
        return self.send("Page.createIsolatedWorld", {"frameId": frame_id, "worldName": "suite"})[
            "executionContextId"
        ]

    def document(self, frame_id, loader):
        """A context to evaluate in the document `loader` of frame `frame_id`, which must be the
        one the frame shows: a context in any other document would read the wrong page."""
        context = self.frame_context(frame_id)
        shown = next((f for f in self.frame_tree().values() if f["id"] == frame_id), None)
        if shown is None or shown["loaderId"] != loader:
            raise DevToolsError(f"frame {frame_id} no longer shows the document that loaded")
        return context

    def click(self, x, y):
        self.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})
        for kind in ("mousePressed", "mouseReleased"):
            self.send(
                "Input.dispatchMouseEvent",
                {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1},
            )

    def click_and_follow(self, x, y, timeout=TIMEOUT):
        """Clicks at (x, y) in the page and follows the navigation the click starts.

        Returns None when the click asked for no navigation; otherwise it waits for the new
        document's load event and returns (frameId, loaderId, url) of the frame it went to. A
        click on a link to the page a frame already shows loads that page afresh, with a new
        loader, and is followed too. For a click that may replace the whole page, use navigate.
        """
        self.browser.drop_events(self.session)
        self.click(x, y)
        # The clicked frame asks for its navigations while it handles the click, before the
        # mouse event is answered; the frames of one site share the page's renderer and its one
        # channel to us, so an answer from the page's own document, asked for now, comes after
        # everything the click asked for.
        self.evaluate("0")
        requested = self.browser.find_event(self.session, "Page.frameRequestedNavigation")
        if requested is None:
            return None
        if requested.get("disposition", "currentTab") != "currentTab":
            raise DevToolsError(f"the click opened {requested['url']} in a new window")
        frame_id = requested["frameId"]
        started = self.wait_event(
            "Page.frameStartedNavigating", lambda p: p["frameId"] == frame_id, timeout
        )
        loader = started["loaderId"]
        navigated = self.wait_event(
            "Page.frameNavigated",
            lambda p: p["frame"]["id"] == frame_id and p["frame"]["loaderId"] == loader,
            timeout,
        )
        self.wait_loaded(frame_id, loader, timeout)
        return frame_id, loader, navigated["frame"]["url"]

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
