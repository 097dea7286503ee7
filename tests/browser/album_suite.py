#!/usr/bin/python3
"""Builds an Album View site with nested albums and hard names and checks it in headless Chromium.

On a desktop (1366 x 768) and on a phone (390 x 844, touch, three device pixels a CSS pixel),
from file:// and from a loopback HTTP server: no page scrolls sideways; every thumbnail loads and
is at least 100 CSS px wide on the phone; no image is drawn beyond its pixels or fetched at more
than twice the pixels it is shown with; the viewer opens, steps with the arrow keys and a swipe,
closes with Escape and with Back, and a photo's address opened directly shows that photo; with
scripts off every photo still opens; no console error and no request outside the site. axe-core
finds no violation and html-validate no error in any kind of page. An album of 100 12-megapixel
photos keeps its first screen on the phone within 300 KB and the opening of one photo within
600 KB. Screenshots of the phone and desktop views are left in the work folder.

    album_suite.py --cli path/to/orv-cli --work DIR --npm DIR [--chromium /usr/bin/chromium]
"""

import argparse
import concurrent.futures
import functools
import hashlib
import http.server
import json
import os
import shutil
import subprocess
import sys
import threading
import time
import urllib.parse

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from browser_suite import SiteHandler, Suite  # noqa: E402
from devtools import TIMEOUT, Browser, DevToolsError  # noqa: E402

# Photos of the hard-names site, as (folder, name, width, height): names hard in an address or in
# HTML, in the top album and in nested ones whose own names are hard too.
PHOTOS = [
    (b"", b"plain.jpg", 1200, 800),
    (b"", b"hash#1.jpg", 800, 1200),
    (b"", b"100%.jpg", 1600, 500),
    (b"", b"a&b.jpg", 900, 900),
    (b"", b"amp&copy.jpg", 1200, 800),
    (b"", b"what?.jpg", 1000, 750),
    (b"", b'quo"te.jpg', 750, 1000),
    (b"", b"<angle>.jpg", 1200, 800),
    (b"", b"co:lon.jpg", 1200, 800),
    (b"", b"back\\slash.jpg", 1200, 800),
    (b"", b"tab\there.jpg", 1200, 800),
    (b"", b" leading blank.jpg", 1200, 800),
    ("", "café.jpg", 1200, 800),
    ("", "日本.jpg", 800, 1200),
    (b"", b"caf\xe9 latin1.jpg", 1200, 800),
    (b"", b"it's.jpg", 1200, 800),
    (b"Trip #1", b"first.jpg", 1200, 800),
    (b"Trip #1", b"second & last.jpg", 800, 1200),
    (b"Trip #1/deeper?<x>", b"deep.jpg", 1400, 700),
    (b"Trip #1/deeper?<x>", b"deeper.jpg", 1200, 800),
]
PAGE_SIZE = 12  # the hard-names album takes two pages

DESKTOP = {"width": 1366, "height": 768, "deviceScaleFactor": 1, "mobile": False}
PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}

FIRST_SCREEN_BUDGET = 300 * 1024
OPEN_PHOTO_BUDGET = 600 * 1024


def as_bytes(text):
    return text if isinstance(text, bytes) else text.encode()


def texture(width, height, seed):
    """A PPM with the detail of a photo: bands of colour crossed by a fine, irregular grain."""
    row = bytearray(width * 3)
    state = seed * 2654435761 % 2**32 or 1
    for x in range(width):
        state = (state * 1103515245 + 12345) % 2**31
        grain = (state >> 16) % 48
        row[3 * x] = (x * 255 // width + grain + seed * 37) % 256
        row[3 * x + 1] = (120 + grain * 2 + seed * 11) % 256
        row[3 * x + 2] = (255 - x * 255 // width + grain) % 256
    row = bytes(row)
    # Each row is the last one turned a little, so the grain runs across at a slant.
    pixels = bytearray()
    for y in range(height):
        shift = (y * 7 + (y // 37) * 101) % width * 3
        pixels += row[shift:] + row[:shift]
    return b"P6 %d %d 255\n" % (width, height) + bytes(pixels)


def make_photo(path, width, height, seed, work):
    ppm = os.path.join(work, f"photo-{seed}.ppm")
    with open(ppm, "wb") as f:
        f.write(texture(width, height, seed))
    subprocess.run(["cjpeg", "-quality", "90", "-outfile", path, ppm], check=True)
    os.remove(ppm)


def build_album(cli, photos, out, settings=()):
    command = [cli, "album", photos, out, "--title", "Hard names"]
    for s in settings:
        command += ["--set", s]
    run = subprocess.run(command, capture_output=True)
    if run.returncode != 0:
        raise SystemExit(f"orv-cli album failed ({run.returncode}):\n{run.stdout}{run.stderr}")
    return run.stdout.decode(errors="replace")


def pages_of(out):
    return sorted(
        os.path.relpath(os.path.join(d, n), out)
        for d, _, names in os.walk(out)
        for n in names
        if n.endswith(".html")
    )


# Scrolls through the page until every part of it is there and every image has loaded; the
# images' sizes as drawn and as fetched, and what else a check needs to know of the page.
SETTLE = r"""(async (expected) => {
  const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const tiles = () => document.querySelectorAll('#photos figure').length;
  for (let i = 0; i < 1000 && tiles() < expected; i++) {
    scrollTo(0, document.documentElement.scrollHeight);
    await frame();
  }
  // A thumbnail is fetched when it comes near the screen: each is brought there in turn.
  for (const img of document.images) {
    if (img.complete && img.naturalWidth > 0) continue;
    img.scrollIntoView();
    await frame();
    if (!img.complete)
      await new Promise((r) => { img.addEventListener('load', r); img.addEventListener('error', r);
                                 if (img.complete) r(); });
  }
  scrollTo(0, 0);
  await frame();
  return {
    tiles: tiles(),
    overflow: document.documentElement.scrollWidth - innerWidth,
    dpr: devicePixelRatio,
    images: [...document.images].map((i) => ({src: i.currentSrc, natural: i.naturalWidth,
      naturalHeight: i.naturalHeight, width: i.getBoundingClientRect().width,
      height: i.getBoundingClientRect().height, photo: !!i.closest('#photos')})),
  };
})"""

VIEWER = r"""(async () => {
  const v = document.querySelector('dialog.viewer');
  if (!v || !v.open) return {open: false, hash: location.hash};
  const img = v.querySelector('img');
  if (!img.complete)
    await new Promise((r) => { img.addEventListener('load', r, {once: true});
                               img.addEventListener('error', r, {once: true}); });
  const box = img.getBoundingClientRect();
  return {open: true, hash: decodeURIComponent(location.hash.slice(1)), src: img.currentSrc,
    natural: img.naturalWidth, width: box.width, dpr: devicePixelRatio,
    focus: document.activeElement && document.activeElement.className,
    caption: v.querySelector('figcaption').textContent};
})()"""

# After the viewer closed: that it is closed, the address, and where the focus went.
CLOSED = r"""(() => {
  const v = document.querySelector('dialog.viewer');
  return {open: !!(v && v.open), hash: location.hash,
          focus: document.activeElement ? document.activeElement.id : null};
})()"""

# Resolves once the viewer shows the photo `id` (or at once when it already does).
SHOWING = r"""((id) => new Promise((resolve) => {
  const check = () => {
    const v = document.querySelector('dialog.viewer');
    return v && v.open && decodeURIComponent(location.hash.slice(1)) === id;
  };
  if (check()) return resolve(true);
  const seen = new MutationObserver(() => { if (check()) { seen.disconnect(); resolve(true); } });
  seen.observe(document.body, {subtree: true, attributes: true, childList: true});
  addEventListener('popstate', () => { if (check()) resolve(true); });
}))"""

# Resolves once the viewer is closed.
CLOSING = r"""(() => new Promise((resolve) => {
  const v = document.querySelector('dialog.viewer');
  if (!v || !v.open) return resolve(true);
  v.addEventListener('close', () => resolve(true), {once: true});
}))()"""


# Resolves once every image on the first screen has been asked for (the browser's lazy loading
# and the page's own script set their sources as they see them come on screen, frames later on
# a busy machine) and has loaded or failed.
FIRST_SCREEN = r"""(async () => {
  const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const onScreen = () => [...document.images].filter((i) => {
    const r = i.getBoundingClientRect();
    return r.width > 0 && r.bottom > 0 && r.top < innerHeight && r.right > 0 && r.left < innerWidth;
  });
  for (;;) {
    await frame();
    const waiting = onScreen().filter((i) => !i.currentSrc || !i.complete);
    if (!waiting.length) return true;
    await Promise.all(waiting.filter((i) => i.currentSrc).map((i) => new Promise((r) => {
      i.addEventListener('load', r, {once: true});
      i.addEventListener('error', r, {once: true});
      if (i.complete) r();
    })));
  }
})()"""


class NetworkLog:
    """Every request a tab makes, the document it is for and the bytes it received, from DevTools
    events.

    A document that is replaced takes the requests it had not finished with it, and the browser
    need not tell of their end: a request asked for by the page shown before (as it answers a
    new screen size, say), told of after the log was cleared, never finishes, and belongs to
    another site. Only the requests of the document the tab shows are waited for, counted and
    checked."""

    def __init__(self, tab):
        self.tab = tab
        self.requests = {}  # requestId -> (url, loaderId)
        self.done = {}  # requestId -> bytes
        self.shown = None  # the loaderId of the document in the tab's main frame
        tab.listeners.append(self.note)

    def note(self, method, params):
        if method == "Network.requestWillBeSent":
            self.requests[params["requestId"]] = (params["request"]["url"], params.get("loaderId"))
        elif method == "Network.loadingFinished":
            self.done[params["requestId"]] = params.get("encodedDataLength", 0)
        elif method == "Network.loadingFailed":
            self.done[params["requestId"]] = 0
        elif method == "Page.frameNavigated" and "parentId" not in params["frame"]:
            self.shown = params["frame"]["loaderId"]

    def clear(self):
        self.requests.clear()
        self.done.clear()

    def urls(self):
        """The addresses the document shown asked for."""
        return [self.requests[r][0] for r in self._shown()]

    def _shown(self):
        return [r for r, (_, loader) in self.requests.items() if loader == self.shown]

    def pending(self):
        return [self.requests[r][0] for r in self._shown() if r not in self.done]

    def quiet(self):
        """Waits until every request the document shown has made so far has finished; the bytes
        they brought."""
        deadline = time.monotonic() + TIMEOUT
        try:
            while self.pending():
                self.tab.browser.wait_any(deadline)
        except DevToolsError as e:
            raise DevToolsError(f"{e}; still loading: {self.pending()}") from None
        return sum(self.done.get(r, 0) for r in self._shown())


class AlbumSuite(Suite):
    """The gallery suite's tabs and reports, with the album's own checks."""

    def __init__(self, browser, work):
        super().__init__(browser, work)
        self.network = NetworkLog(self.page)
        self.counts = {"pages": 0, "images": 0, "viewer": 0, "plain links": 0}

    def device(self, metrics):
        self.page.send("Emulation.setDeviceMetricsOverride", metrics)
        self.page.send(
            "Emulation.setTouchEmulationEnabled",
            {"enabled": metrics["mobile"], "maxTouchPoints": 5 if metrics["mobile"] else 1},
        )

    def load(self, tab, url, where):
        # A file:// page has no HTTP status.
        error, status = tab.navigate(url)
        if error or status not in (200, None):
            self.fail(where, f"{url} did not load ({error or status})")
            return False
        return True

    def outside(self, root, where):
        for url in self.network.urls():
            if not url.startswith(root) and not url.startswith("data:"):
                self.fail(where, f"a request outside the site: {url}")

    def check_page(self, root, page, expected_tiles, phone, where):
        self.network.clear()
        if not self.load(self.page, root + urllib.parse.quote(page), where):
            return
        self.counts["pages"] += 1
        info = self.page.evaluate(f"{SETTLE}({expected_tiles})")
        if info["tiles"] != expected_tiles:
            self.fail(where, f"{info['tiles']} photos shown, not {expected_tiles}")
        if info["overflow"] > 0:
            self.fail(where, f"the page scrolls sideways by {info['overflow']} px")
        for image in info["images"]:
            self.counts["images"] += 1
            name = urllib.parse.unquote(image["src"].rsplit("/", 1)[-1])
            if image["natural"] <= 0:
                self.fail(where, f"{name} did not load")
                continue
            # Drawn no larger than its pixels, fetched at no more than twice what it shows.
            if image["width"] > image["natural"] + 0.5:
                self.fail(where, f"{name} ({image['natural']} px) drawn {image['width']:.1f} px")
            if image["natural"] > 2 * image["width"] * info["dpr"] + 1:
                self.fail(
                    where,
                    f"{name} fetched at {image['natural']} px for {image['width']:.1f} CSS px",
                )
            if phone and image["photo"] and image["width"] < 99.5:
                self.fail(where, f"{name} is only {image['width']:.1f} CSS px wide on the phone")
        self.network.quiet()
        self.outside(root, where)
        self.errors(self.page, where)

    def key(self, key, code):
        for kind in ("keyDown", "keyUp"):
            self.page.send(
                "Input.dispatchKeyEvent",
                {"type": kind, "key": key, "code": key, "windowsVirtualKeyCode": code},
            )

    def swipe(self, dx):
        y = 400
        x = 200 if dx < 0 else 100
        points = lambda px: [{"x": px, "y": y, "id": 1}]  # noqa: E731
        self.page.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": points(x)})
        for step in range(1, 6):
            self.page.send(
                "Input.dispatchTouchEvent",
                {"type": "touchMove", "touchPoints": points(x + dx * step / 5)},
            )
        self.page.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def back(self):
        history = self.page.send("Page.getNavigationHistory")
        entry = history["entries"][history["currentIndex"] - 1]
        self.page.send("Page.navigateToHistoryEntry", {"entryId": entry["id"]})

    def showing(self, photo_id):
        self.page.evaluate(f"{SHOWING}({json.dumps(photo_id)})")
        return self.page.evaluate(VIEWER)

    def check_viewer_state(self, state, photo_id, where):
        if not state.get("open"):
            self.fail(where, f"the viewer is not open on {photo_id!r}")
            return
        if state["hash"] != photo_id:
            self.fail(where, f"the address names {state['hash']!r}, not {photo_id!r}")
        shown = urllib.parse.unquote(state["src"].rsplit("/", 1)[-1])
        if not shown.startswith(photo_id + ".w"):
            self.fail(where, f"the viewer shows {shown}, not {photo_id!r}")
        if state["natural"] <= 0 or state["width"] > state["natural"] + 0.5:
            self.fail(where, f"{shown} drawn at {state['width']} px of {state['natural']}")
        if state["natural"] > 2 * state["width"] * state["dpr"] + 1:
            self.fail(where, f"{shown} fetched at {state['natural']} px for {state['width']} px")

    def check_viewer(self, root, ids, phone, where):
        """Opens the first photo, steps with keys (and a swipe), closes with Esc and Back."""
        self.network.clear()
        if not self.load(self.page, root + "index.html", where):
            return
        self.page.evaluate(f"{SETTLE}({len(ids)})")
        x, y = self.page.evaluate(
            "(() => { const r = document.querySelector('#photos a').getBoundingClientRect();"
            " return [r.left + r.width / 2, r.top + r.height / 2]; })()"
        )
        if phone:
            self.page.send(
                "Input.dispatchTouchEvent",
                {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]},
            )
            self.page.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        else:
            self.page.click(x, y)
        self.counts["viewer"] += 1
        state = self.showing(ids[0])
        self.check_viewer_state(state, ids[0], f"{where} open")
        if state.get("open") and state["focus"] != "close":
            self.fail(where, f"the focus is on {state['focus']!r}, not in the viewer")
        self.key("ArrowRight", 39)
        self.check_viewer_state(self.showing(ids[1]), ids[1], f"{where} ArrowRight")
        self.key("ArrowLeft", 37)
        self.check_viewer_state(self.showing(ids[0]), ids[0], f"{where} ArrowLeft")
        if phone:
            self.swipe(-150)
            self.check_viewer_state(self.showing(ids[1]), ids[1], f"{where} swipe left")
            self.swipe(150)
            self.check_viewer_state(self.showing(ids[0]), ids[0], f"{where} swipe right")
        self.key("Escape", 27)
        self.page.evaluate(CLOSING)
        closed = self.page.evaluate(CLOSED)
        if closed["open"] or closed["hash"]:
            self.fail(where, f"Escape left the viewer {closed}")
        elif closed["focus"] != ids[0]:
            self.fail(where, f"the focus went to {closed['focus']!r}, not to the thumbnail")
        # Opened again, Back closes it and leaves the album's own address.
        self.page.click(x, y) if not phone else self.page.evaluate(
            "document.querySelector('#photos a').click()"
        )
        self.showing(ids[0])
        self.back()
        self.page.evaluate(CLOSING)
        closed = self.page.evaluate(CLOSED)
        if closed["open"] or closed["hash"]:
            self.fail(where, f"Back left the viewer {closed}")
        self.network.quiet()
        self.outside(root, where)
        self.errors(self.page, where)

    def check_address(self, root, page, photo_id, where):
        """A photo's address opened directly shows that photo in the viewer."""
        self.network.clear()
        if not self.load(self.page, root + urllib.parse.quote(page) + "#" + photo_id, where):
            return
        self.check_viewer_state(self.showing(photo_id), photo_id, where)
        self.network.quiet()
        self.outside(root, where)
        self.errors(self.page, where)

    def check_without_scripts(self, root, pages, expected, where):
        """With scripts off, every photo opens as a plain link to its web copy."""
        reached = set()
        self.page.send("Emulation.setScriptExecutionDisabled", {"value": True})
        try:
            for page in pages:
                if not self.load(self.page, root + urllib.parse.quote(page), f"{where} {page}"):
                    continue
                links = self.page.evaluate(
                    "[...document.querySelectorAll('a[href]')].map((a) => ({href: a.href,"
                    " photo: a.closest('#photos') !== null}))"
                )
                for link in links:
                    if not link["photo"]:
                        continue
                    self.counts["plain links"] += 1
                    if not self.load(self.opener, link["href"], f"{where} {page}"):
                        continue
                    width = self.opener.evaluate(
                        "document.contentType.startsWith('image/') && document.images[0].complete"
                        " ? document.images[0].naturalWidth : -1"
                    )
                    if width <= 0:
                        self.fail(where, f"{link['href']} opens no image")
                    reached.add(urllib.parse.unquote(link["href"].rsplit("/", 1)[-1]))
                    self.errors(self.opener, where)
                self.errors(self.page, where)
        finally:
            self.page.send("Emulation.setScriptExecutionDisabled", {"value": False})
        if reached != expected:
            self.fail(where, f"without scripts these photos are out of reach: {expected - reached}")

    def axe(self, axe_source, where):
        self.page.evaluate(axe_source + "\n;true")
        result = self.page.evaluate(
            "axe.run(document, {resultTypes: ['violations']}).then((r) => r.violations.map("
            "(v) => v.id + ' (' + v.impact + '): ' + v.nodes.slice(0, 3).map((n) => n.target)"
            ".join(' | ')))"
        )
        for violation in result:
            self.fail(where, f"axe: {violation}")

    def weight(self, root, first_id, where):
        """The bytes of the phone's first screen, and of opening one photo."""
        self.page.send("Network.setCacheDisabled", {"cacheDisabled": True})
        try:
            self.network.clear()
            if not self.load(self.page, root + "index.html", where):
                return None
            # Every image of the first screen asked for and loaded, then the network settles.
            self.page.evaluate(FIRST_SCREEN)
            first = self.network.quiet()
            self.network.clear()
            self.page.evaluate("document.querySelector('#photos a').click()")
            self.showing(first_id)
            self.page.evaluate(VIEWER)
            # The neighbours are fetched once the photo has loaded.
            self.page.evaluate(
                "new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))"
            )
            opened = self.network.quiet()
        finally:
            self.page.send("Network.setCacheDisabled", {"cacheDisabled": False})
        if first > FIRST_SCREEN_BUDGET:
            self.fail(where, f"the first screen takes {first} bytes, over {FIRST_SCREEN_BUDGET}")
        if opened > OPEN_PHOTO_BUDGET:
            self.fail(where, f"opening a photo takes {opened} bytes, over {OPEN_PHOTO_BUDGET}")
        self.errors(self.page, where)
        return first, opened


def validate(npm, out, pages, problems):
    """html-validate over every page; its report as problems."""
    config = os.path.join(HERE, "album.htmlvalidate.json")
    run = subprocess.run(
        [os.path.join(npm, "node_modules", ".bin", "html-validate"), "--config", config,
         "--formatter", "text"] + [os.path.join(out, p) for p in pages],
        capture_output=True,
        text=True,
    )
    if run.returncode != 0:
        problems.append(f"html-validate:\n{run.stdout}{run.stderr}")


def install_npm(npm):
    """The npm packages of the committed lock file, installed once per lock into `npm`."""
    os.makedirs(npm, exist_ok=True)
    stamp = os.path.join(npm, "installed.sha256")
    with open(os.path.join(HERE, "npm", "package-lock.json"), "rb") as f:
        lock = hashlib.sha256(f.read()).hexdigest()
    if os.path.exists(stamp) and open(stamp).read() == lock:
        return
    for name in ("package.json", "package-lock.json"):
        shutil.copyfile(os.path.join(HERE, "npm", name), os.path.join(npm, name))
    subprocess.run(
        ["npm", "ci", "--no-audit", "--no-fund", "--ignore-scripts", "--loglevel=error"],
        cwd=npm,
        check=True,
    )
    with open(stamp, "w") as f:
        f.write(lock)


def photo_ids(out, page):
    """The ids of the photos of a page, in order, from its HTML."""
    import re

    with open(os.path.join(out, page), encoding="utf-8") as f:
        html = f.read()
    section = html[html.find('id="photos"') :] if 'id="photos"' in html else ""
    return [m for m in re.findall(r'<a href="[^"]*" id="([^"]*)"', section)]


def make_sites(cli, work):
    photos = os.path.join(work, "photos").encode()
    for i, (folder, name, width, height) in enumerate(PHOTOS):
        folder, name = as_bytes(folder), as_bytes(name)
        os.makedirs(os.path.join(photos, folder), exist_ok=True)
        make_photo(os.path.join(photos, folder, name), width, height, i + 1, work)
    os.makedirs(os.path.join(photos, b".hidden"))
    make_photo(os.path.join(photos, b".hidden", b"secret.jpg"), 300, 200, 99, work)
    os.makedirs(os.path.join(photos, b"empty", b"emptier"))
    out = os.path.join(work, "site")
    build_album(cli, photos, out.encode(), [f"albumPageSize={PAGE_SIZE}", "albumShowDate=1"])

    # The weight of a large album: 100 photos of 12 megapixels.
    heavy = os.path.join(work, "heavy-photos")
    os.makedirs(heavy)
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        list(
            pool.map(
                lambda i: make_photo(os.path.join(heavy, f"IMG_{i:04d}.jpg"), 4000, 3000, i, work),
                range(1, 101),
            )
        )
    heavy_out = os.path.join(work, "heavy-site")
    build_album(cli, heavy.encode(), heavy_out.encode())
    return out, heavy_out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--npm", required=True)
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    args = parser.parse_args()
    for tool in (args.chromium, "cjpeg", "npm"):
        if shutil.which(tool) is None:
            raise SystemExit(f"{tool} is missing: run scripts/install-deps.sh")
    install_npm(args.npm)
    with open(os.path.join(args.npm, "node_modules", "axe-core", "axe.min.js")) as f:
        axe_source = f.read()

    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    out, heavy_out = make_sites(args.cli, work)
    pages = pages_of(out)
    problems = []
    validate(args.npm, out, pages, problems)

    all_photos = {}
    for page in pages:
        for photo_id in photo_ids(out, page):
            all_photos[photo_id] = page
    expected = {f"{i}.w.jpg" for i in all_photos}
    top_ids = photo_ids(out, "index.html")
    later_id = photo_ids(out, "page-2.html")[-1]

    servers = []
    for directory in (out, heavy_out):
        handler = functools.partial(SiteHandler, directory=directory)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        servers.append(server)
    browser = None
    weights = None
    try:
        browser = Browser(args.chromium, os.path.join(work, "profile"), os.path.join(work, "chromium.log"))
        suite = AlbumSuite(browser, work)
        bases = [
            ("file", "file://" + urllib.parse.quote(out) + "/"),
            ("http", f"http://127.0.0.1:{servers[0].server_address[1]}/"),
        ]
        for device, metrics in (("desktop", DESKTOP), ("phone", PHONE)):
            suite.device(metrics)
            phone = device == "phone"
            for kind, root in bases:
                where = f"{device} {kind}"
                for page in pages:
                    suite.check_page(root, page, len(photo_ids(out, page)), phone, f"{where} {page}")
                suite.check_viewer(root, top_ids, phone, f"{where} viewer")
                suite.check_address(root, all_photos[later_id], later_id, f"{where} address")
                hard = next(i for i in top_ids if i.startswith("caf"))
                suite.check_address(root, "index.html", hard, f"{where} address {hard}")
                suite.check_without_scripts(root, pages, expected, f"{where} without scripts")
            root = bases[1][1]
            suite.load(suite.page, root + "index.html", f"{device} screenshot")
            suite.page.evaluate(f"{SETTLE}({len(top_ids)})")
            suite.page.screenshot(os.path.join(work, f"album-{device}.png"))
            for page in ("index.html", "Trip-1/index.html", "page-2.html"):
                suite.load(suite.page, root + page, f"{device} axe {page}")
                suite.axe(axe_source, f"{device} axe {page}")
            suite.check_address(root, "index.html", top_ids[1], f"{device} axe viewer")
            suite.axe(axe_source, f"{device} axe viewer")
            suite.page.screenshot(os.path.join(work, f"album-{device}-viewer.png"))
        suite.device(PHONE)
        heavy_root = f"http://127.0.0.1:{servers[1].server_address[1]}/"
        weights = suite.weight(heavy_root, photo_ids(heavy_out, "index.html")[0], "phone weight")
    finally:
        if browser is not None:
            browser.close()
        for server in servers:
            server.shutdown()
            server.server_close()

    problems += suite.problems
    c = suite.counts
    print(
        f"{c['pages']} album pages, {c['images']} images, {c['viewer']} viewer runs, "
        f"{c['plain links']} plain links checked on desktop and phone, from file:// and http://"
    )
    if weights:
        print(f"phone, 100 photos of 12 MP: first screen {weights[0]} bytes, one photo opened "
              f"{weights[1]} bytes; screenshots in {work}")
    for p in problems:
        print("FAIL", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
