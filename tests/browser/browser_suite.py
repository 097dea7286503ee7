#!/usr/bin/python3
"""Builds galleries of images with hard file names and checks them in headless Chromium.

Every page is loaded from file:// and from a loopback HTTP server, and must show every image,
open every thumbnail's full-size image and every page it links to, and log no console error.
The frameset must load its banner and first page, and a page link in the banner must load its
page into the contents frame. Screenshots of a gallery page and of the frame view are written
next to the galleries, for people to look at.

    browser_suite.py --cli path/to/orv-cli --work DIR [--chromium /usr/bin/chromium]
"""

import argparse
import functools
import http.server
import os
import re
import shutil
import subprocess
import sys
import threading
import urllib.parse

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import Browser, DevToolsError  # noqa: E402

# Full-size names; a thumbnail is "tn_" and the same name. Each image's index is told by its
# width, so a page shows which image it holds and a link which image it opens.
NAMES = [
    b"plain.jpg",
    b"two  blanks.jpg",
    b" leading blank.jpg",
    b"hash#1.jpg",
    b"100%.jpg",
    b"literal%20.jpg",
    b"what?.jpg",
    b"a&b.jpg",
    b"amp&copy.jpg",
    b"a&amp;b.jpg",
    b"x&lt.jpg",
    b"plus+sign.jpg",
    b"it's.jpg",
    b"semi;colon.jpg",
    b"eq=ual.jpg",
    b"br[ack]ets.jpg",
    b"cu{rl}y.jpg",
    b"back\\slash.jpg",
    b"co:lon.jpg",
    b'quo"te.jpg',
    b"<angle>.jpg",
    b"pi|pe.jpg",
    b"star*.jpg",
    b"tab\there.jpg",
    b"-leading-dash.jpg",
    "café.jpg".encode(),
    "日本.jpg".encode(),
    "smile \U0001F600.jpg".encode(),
    b"L" * 196 + b".jpg",
    b"caf\xe9 latin1.jpg",  # windows-1252, not UTF-8
    b"UPPER.JPG",
    b"long ext.jpeg",
    b"picture.gif",
]
PREFIX = b"tn_"
THUMB_WIDTH = 20  # thumbnail i is THUMB_WIDTH + i pixels wide
FULL_WIDTH = 100  # full-size image i is FULL_WIDTH + i pixels wide
assert THUMB_WIDTH + len(NAMES) < FULL_WIDTH


def utf8(name):
    try:
        name.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False


def image_index(width):
    if width >= FULL_WIDTH:
        return width - FULL_WIDTH
    return width - THUMB_WIDTH if width >= THUMB_WIDTH else None


class Gallery:
    def __init__(self, name, frames, listed, paragraphs=False, settings=()):
        self.name = name
        self.frames = frames
        self.listed = listed  # from the thumbnails file, else a folder scan
        self.paragraphs = paragraphs
        self.settings = list(settings)
        # The thumbnails file is read as windows-1252 where it is not UTF-8, so a name that
        # is not UTF-8 can only come from a scan.
        self.indexes = {i for i, n in enumerate(NAMES) if utf8(n) or not listed}


GALLERIES = [
    Gallery("gallery", frames=False, listed=False, paragraphs=True),
    # No prefix: the thumbnails are the full-size images, so names start with a blank or dash.
    Gallery(
        "frames",
        frames=True,
        listed=False,
        settings=["thumbPrefix=", "thumbDir={site}/images", "thumbWebPath=../images"],
    ),
    Gallery("listed", frames=False, listed=True),
    Gallery(
        "listedframes",
        frames=True,
        listed=True,
        settings=[
            "imageTableBgColour=FFFFCC",
            "imageBorderLight=CCCCCC",
            "imageBorderDark=333333",
            "imageBorder=1",
        ],
    ),
]


def description(index):
    return f'alt="Picture {index}" title="n&deg; {index}"'.encode()


def make_image(path, width, height, index, work):
    ppm = os.path.join(work, "image.ppm")
    jpeg = os.path.join(work, "image.jpg")
    colour = bytes([(index * 53) % 200 + 40, (index * 97) % 200 + 40, (index * 151) % 200 + 40])
    with open(ppm, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (width, height) + colour * (width * height))
    subprocess.run(["cjpeg", "-quality", "90", "-outfile", jpeg, ppm], check=True)
    if path.lower().endswith(b".gif"):
        subprocess.run(["djpeg", "-gif", "-colors", "16", "-outfile", path, jpeg], check=True)
    else:
        shutil.copyfile(jpeg, path)


def make_site(work):
    site = os.path.join(work, "site")
    for sub in ("thumbs", "images"):
        os.makedirs(os.path.join(site, sub))
    thumbs, images = (os.path.join(site.encode(), sub) for sub in (b"thumbs", b"images"))
    for i, name in enumerate(NAMES):
        make_image(os.path.join(thumbs, PREFIX + name), THUMB_WIDTH + i, 16, i, work)
        make_image(os.path.join(images, name), FULL_WIDTH + i, 60, i, work)
    lines = [b"#Thumbnails file for ORV", os.path.join(site, "thumbs").encode()]
    for i, name in enumerate(NAMES):
        if utf8(name):
            lines += [PREFIX + name, description(i)]
    with open(os.path.join(work, "thumbnails.txt"), "wb") as f:
        f.write(b"\r\n".join(lines) + b"\r\n")
    os.remove(os.path.join(work, "image.ppm"))
    os.remove(os.path.join(work, "image.jpg"))
    with open(os.path.join(work, "links.txt"), "w") as f:
        f.write("Gallery\n../gallery/gallery1.htm\nFrames\n../frames/framesF.htm\n")
    with open(os.path.join(work, "body.htm"), "w") as f:
        f.write('<p id="orv-snippet">A snippet of my own</p>\n')
    return site


def build(cli, work, site, gallery):
    out = os.path.join(site, gallery.name)
    os.makedirs(out)
    settings = [
        f"outputDir={out}/",
        f"thumbDir={site}/thumbs",
        "thumbWebPath=../thumbs",
        "fullSizeWebPath=../images",
        "thumbPrefix=tn_",
        "typeJpeg=1",
        f"startFileName={gallery.name}",
        f"galleryView={0 if gallery.frames else 1}",
        "imageRows=2",
        "imageCols=4",
        "pageLinksBelow=1",
        f"useFilenameAsDescription={1 if gallery.paragraphs else 0}",
        f"linksFile={work}/links.txt",
        f"bodySectionFile={work}/body.htm",
    ]
    if gallery.listed:
        settings += ["useThumbsFile=1", f"thumbsFile={work}/thumbnails.txt"]
    settings += [s.format(site=site) for s in gallery.settings]
    command = [cli, "build"]
    for s in settings:
        command += ["--set", s]
    run = subprocess.run(command, capture_output=True, text=True)
    expected = f"using {len(gallery.indexes)} images."
    if run.returncode != 0 or expected not in run.stdout:
        raise SystemExit(
            f"orv-cli build of {gallery.name} failed ({run.returncode}):\n{run.stdout}{run.stderr}"
        )
    return sorted(n for n in os.listdir(out) if n.endswith(".htm"))


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    """Serves the site; a name's bytes come back whatever they are, UTF-8 or not."""

    def translate_path(self, path):
        path = path.split("?", 1)[0].split("#", 1)[0]
        parts = [urllib.parse.unquote(p, errors="surrogateescape") for p in path.split("/")]
        return os.path.join(self.directory, *[p for p in parts if p not in ("", ".", "..")])

    def log_message(self, *args):
        pass


PAGE_INFO = r"""(() => {
  const cellText = (a) => {
    const cell = a.closest('td');
    const p = cell && cell.querySelector('p');
    return p ? p.textContent : null;
  };
  return {
    ready: document.readyState,
    snippet: !!document.getElementById('orv-snippet'),
    images: [...document.images].map(i => ({src: i.getAttribute('src'), done: i.complete,
                                           width: i.naturalWidth})),
    links: [...document.links].map(a => {
      const img = a.querySelector('img');
      return {url: a.href, target: a.target, label: a.textContent.trim(),
              thumb: img ? img.naturalWidth : null, alt: img ? img.getAttribute('alt') : null,
              text: cellText(a)};
    }),
  };
})()"""

# The "Page N" heading's text colour and the colour painted behind it.
HEADING = r"""(() => {
  const td = [...document.querySelectorAll('td')]
    .find(t => /^Page \d+$/.test(t.textContent.trim()));
  if (!td) return null;
  const clear = (c) => c === 'transparent' || /^rgba\(.*, 0\)$/.test(c);
  let bg = 'rgb(255, 255, 255)';
  for (let e = td; e; e = e.parentElement) {
    const b = getComputedStyle(e).backgroundColor;
    if (!clear(b)) { bg = b; break; }
  }
  return {text: td.textContent.trim(), color: getComputedStyle(td).color, background: bg};
})()"""

IMAGE_DOCUMENT = r"""(() => document.contentType.startsWith('image/')
  && document.images.length === 1 && document.images[0].complete
  ? document.images[0].naturalWidth : -1)()"""

FRAME_DONE = r"""(() => document.readyState === 'complete'
  && [...document.images].every(i => i.complete && i.naturalWidth > 0))()"""


class Suite:
    def __init__(self, browser, work):
        self.browser = browser
        self.work = work
        self.page = browser.new_tab()
        self.opener = browser.new_tab()  # opens the links of the page under test
        # A tab in the background draws no frames, and a click waits for one.
        self.page.send("Page.bringToFront")
        self.problems = []
        self.opened = {}  # url -> what it opened, per base
        self.counts = {"pages": 0, "images": 0, "links": 0, "clicks": 0}

    def fail(self, where, text):
        self.problems.append(f"{where}: {text}")

    def errors(self, tab, where):
        for e in tab.errors:
            self.fail(where, e)
        tab.errors.clear()

    def load(self, tab, url, where):
        error, status = tab.navigate(url)
        if error or status != 200:
            self.fail(where, f"{url} did not load ({error or status})")
            return False
        return True

    def open_link(self, url, where):
        """What `url` opens in a tab of its own: an image's width, "page", or None."""
        if url not in self.opened:
            opened = None
            if self.load(self.opener, url, where):
                width = self.opener.evaluate(IMAGE_DOCUMENT)
                if width > 0:
                    opened = width
                elif self.opener.evaluate("document.contentType") == "text/html":
                    opened = "page"
            self.errors(self.opener, f"{where} -> {url}")
            self.opened[url] = opened
        return self.opened[url]

    def check_page(self, url, gallery, seen, where):
        if not self.load(self.page, url, where):
            return
        self.counts["pages"] += 1
        info = self.page.evaluate(PAGE_INFO)
        self.errors(self.page, where)
        if not info["snippet"]:
            self.fail(where, "the body snippet is missing")
        for image in info["images"]:
            self.counts["images"] += 1
            if not image["done"] or image["width"] <= 0:
                self.fail(where, f"image {image['src']!r} did not load")
        for link in info["links"]:
            self.counts["links"] += 1
            opened = self.open_link(link["url"], where)
            if link["thumb"] is None:
                if opened != "page":
                    self.fail(where, f"link {link['label']!r} to {link['url']} opens no page")
                named = re.fullmatch(r"\*?Page (\d+)\*?", link["label"])
                if named and not link["url"].endswith(f"/{gallery.name}{named[1]}.htm"):
                    self.fail(where, f"link {link['label']!r} leads to {link['url']}")
                continue
            index = image_index(link["thumb"])
            if index is None or index not in gallery.indexes:
                self.fail(where, f"a thumbnail {link['thumb']} px wide is no image of it")
                continue
            seen.add(index)
            name = NAMES[index]
            if opened != FULL_WIDTH + index:
                self.fail(where, f"the link of {name!r} opens {opened!r}, not its image")
            if gallery.paragraphs:
                shown = (PREFIX + name).decode("utf-8", "replace")
                if link["text"] != shown:
                    self.fail(where, f"{name!r} is shown as {link['text']!r}")
            if gallery.listed and link["alt"] != f"Picture {index}":
                self.fail(where, f"{name!r} has alt {link['alt']!r}")

    def frame_document(self, name, url, where):
        """The context of the document frame `name` shows, which must be `url`, loaded with all its
        images; None after a failure. Only for a frame whose load is over: the frameset's load
        event waits for its frames, and click_through for the document a click brings."""
        frame = self.page.frame_tree().get(name)
        if frame is None:
            self.fail(where, f"no frame {name!r}")
            return None
        if frame["url"] != url:
            self.fail(where, f"frame {name!r} shows {frame['url']}, not {url}")
            return None
        context = self.page.document(frame["id"], frame["loaderId"])
        if not self.page.evaluate(FRAME_DONE, context):
            self.fail(where, f"frame {name!r} did not load {url} with all its images")
            return None
        return context

    def check_heading(self, context, page_number, where):
        heading = self.page.evaluate(HEADING, context)
        if heading is None:
            self.fail(where, "no page heading")
        elif heading["text"] != f"Page {page_number}":
            self.fail(where, f"heading {heading['text']!r}, not Page {page_number}")
        elif heading["color"] == heading["background"]:
            self.fail(where, f"heading text is {heading['color']} on {heading['background']}")

    def centre(self, context, selector_js):
        rect = self.page.evaluate(
            f"(() => {{ const r = ({selector_js}).getBoundingClientRect();"
            " return [r.left + r.width / 2, r.top + r.height / 2]; })()",
            context,
        )
        return rect

    def click_through(self, frame_name, context, selector_js, target, url, where):
        """Clicks, as a mouse would, the centre of an element of frame `frame_name` and follows
        the navigation that must follow: frame `target` loads `url`. Returns the context of the
        document loaded, or None after a failure."""
        fx, fy = self.page.evaluate(
            f"(() => {{ const r = document.querySelector('frame[name=\"{frame_name}\"]')"
            ".getBoundingClientRect(); return [r.left, r.top]; })()"
        )
        x, y = self.centre(context, selector_js)
        self.counts["clicks"] += 1
        went = self.page.click_and_follow(fx + x, fy + y)
        if went is None:
            self.fail(where, f"a click in frame {frame_name!r} opened nothing")
            return None
        frame_id, loader, shown = went
        expected = self.page.frame_tree().get(target)
        if expected is None or expected["id"] != frame_id:
            self.fail(where, f"a click in frame {frame_name!r} opened {shown} outside {target!r}")
            return None
        if shown != url:
            self.fail(where, f"a click in frame {frame_name!r} opened {shown}, not {url}")
            return None
        return self.page.document(frame_id, loader)

    def check_frameset(self, base, gallery, pages, screenshot):
        where = f"{base} {gallery.name}F.htm"
        url = base + gallery.name + "F.htm"
        if not self.load(self.page, url, where):
            return
        # The frameset's load event came after those of its frames.
        banner = self.frame_document("banner", base + gallery.name + "B.htm", where)
        contents = self.frame_document("contents", base + pages[0], where)
        if banner is None or contents is None:
            return
        self.check_heading(contents, 1, where)
        for number, page in enumerate(pages, start=1):
            # A real click on the banner's link for the page, as a visitor clicks it; the first
            # one loads the page the contents frame already shows afresh. The banner stays.
            link = f"document.querySelector('a[href=\"{page}\"][target=\"contents\"]')"
            if not self.page.evaluate(f"!!{link}", banner):
                self.fail(where, f"the banner has no link to {page}")
                continue
            contents = self.click_through(
                "banner", banner, link, "contents", base + page, f"{where} click {page}"
            )
            if contents is not None:
                self.check_heading(contents, number, f"{where} {page}")
        # A thumbnail in the contents frame opens its image in the frame named in its link.
        if contents is not None:
            thumb = "document.querySelector('a img')"
            target = self.page.evaluate(f"{thumb}.closest('a').target", contents) or "contents"
            index = image_index(self.page.evaluate(f"{thumb}.naturalWidth", contents))
            href = self.page.evaluate(f"{thumb}.closest('a').href", contents)
            shown = self.click_through(
                "contents", contents, thumb, target, href, f"{where} thumbnail click"
            )
            if shown is not None:
                width = self.page.evaluate(IMAGE_DOCUMENT, shown)
                if index is None or width != FULL_WIDTH + index:
                    self.fail(where, f"a thumbnail click showed an image {width} px wide")
        if screenshot:
            self.page.screenshot(screenshot)
        self.errors(self.page, where)

    def check_gallery(self, base, gallery, files, shots):
        seen = set()
        pages = sorted(
            (f for f in files if re.fullmatch(re.escape(gallery.name) + r"\d+\.htm", f)),
            key=lambda f: int(f[len(gallery.name) : -4]),
        )
        for f in files:
            if f != gallery.name + "F.htm":
                self.check_page(base + f, gallery, seen, f"{base}{f}")
        if not gallery.frames and shots:
            self.page.navigate(base + pages[0])
            self.page.screenshot(os.path.join(shots, f"{gallery.name}.png"))
        if seen != gallery.indexes:
            missing = sorted(NAMES[i] for i in gallery.indexes - seen)
            self.fail(f"{base} {gallery.name}", f"images never shown: {missing}")
        if gallery.frames:
            shot = os.path.join(shots, f"{gallery.name}.png") if shots else None
            self.check_frameset(base, gallery, pages, shot)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    args = parser.parse_args()
    for tool in (args.chromium, "cjpeg", "djpeg"):
        if shutil.which(tool) is None:
            raise SystemExit(f"{tool} is missing: run scripts/install-deps.sh")

    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    site = make_site(work)
    files = {g.name: build(args.cli, work, site, g) for g in GALLERIES}

    handler = functools.partial(SiteHandler, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    serving = threading.Thread(target=server.serve_forever, daemon=True)
    serving.start()
    browser = None
    try:
        browser = Browser(
            args.chromium, os.path.join(work, "profile"), os.path.join(work, "chromium.log")
        )
        suite = Suite(browser, work)
        bases = [
            ("file", "file://" + urllib.parse.quote(site) + "/"),
            ("http", f"http://127.0.0.1:{server.server_address[1]}/"),
        ]
        for kind, root in bases:
            suite.opened.clear()
            shots = work if kind == "file" else None
            for g in GALLERIES:
                suite.check_gallery(f"{root}{g.name}/", g, files[g.name], shots)
    finally:
        if browser is not None:
            browser.close()
        server.shutdown()
        server.server_close()

    c = suite.counts
    print(
        f"{c['pages']} pages, {c['images']} images, {c['links']} links, {c['clicks']} clicks "
        f"checked from file:// and http://; screenshots in {work}"
    )
    for p in suite.problems:
        print("FAIL", p)
    return 1 if suite.problems else 0


if __name__ == "__main__":
    sys.exit(main())
