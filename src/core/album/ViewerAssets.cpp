/*
 * Holds the album's style sheet and viewer script as constant text and hands out views of them.
 * Both rest on a contract with the page markup: a grid with the id "photos", whose figures each
 * hold a link with its own id and the data attributes the script reads. The script first takes the
 * figures waiting in the noscript element, then adds them in batches as the page's end comes into
 * view. The address fragment drives the viewer: a click, Back or an opened address ends in
 * `follow`, which shows the photo named there or hides the viewer.
 */
#include "core/album/ViewerAssets.h"

namespace orv {

namespace {

// Rows are justified by flexbox alone: each tile grows in proportion to its aspect ratio, so
// every tile of a row keeps one height; a tile grows at most 1.3 times, which its thumbnail is
// made large enough for, and the last row keeps its natural size.
constexpr std::string_view kStyle = R"css(:root {
  color-scheme: light dark;
  --bg: #ffffff; --fg: #1b1b1b; --muted: #595959; --tile: #e6e6e6; --h: 150px; --gap: 6px;
}
@media (prefers-color-scheme: dark) {
  :root { --bg: #141414; --fg: #ededed; --muted: #b0b0b0; --tile: #2a2a2a; }
}
@media (max-width: 600px) { :root { --h: 110px; --gap: 4px; } }
* { box-sizing: border-box; }
html { -webkit-text-size-adjust: 100%; }
body { margin: 0; background: var(--bg); color: var(--fg);
  font: 16px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, sans-serif; }
header, main { max-width: 2200px; margin: 0 auto; padding: 0 12px; }
a { color: inherit; }
a:focus-visible, button:focus-visible { outline: 3px solid #2f7de1; outline-offset: 2px; }
.crumbs ol { display: flex; flex-wrap: wrap; gap: .25em; list-style: none; margin: 0;
  padding: .8em 0 0; }
.crumbs li + li::before { content: "\203A"; margin-right: .25em; color: var(--muted); }
h1 { font-size: 1.6rem; line-height: 1.2; margin: .4em 0 .5em; overflow-wrap: anywhere; }
h1 .page, .intro { color: var(--muted); }
h1 .page { font-size: 1rem; font-weight: normal; }
.intro { margin: -.3em 0 1em; }
.tiles { display: flex; flex-wrap: wrap; gap: var(--gap); margin: 0 0 1.2em; }
.tiles::after { content: ""; flex-grow: 1000000; }
.tiles noscript { display: contents; }
.tile { margin: 0; min-width: 100px; max-width: min(100%, calc(var(--r) * var(--h) * 1.3));
  flex: calc(var(--r) * 100) 1 calc(var(--r) * var(--h)); }
.tile a { display: block; text-decoration: none; }
.tile img { display: block; width: 100%; height: auto; background: var(--tile);
  border-radius: 3px; }
.tile figcaption, .album .name { display: block; overflow: hidden; white-space: nowrap;
  text-overflow: ellipsis; font-size: .85rem; padding: .15em .1em 0; }
.tile figcaption { color: var(--muted); }
.album .name { color: var(--fg); font-weight: 600; }
.pages { display: flex; flex-wrap: wrap; gap: .4em; margin: 0 0 2em; }
.pages a, .pages span { min-width: 2.75em; padding: .45em .6em; text-align: center;
  border-radius: 4px; background: var(--tile); }
.pages span { font-weight: 700; }
body.viewing { overflow: hidden; }
.viewer { position: fixed; inset: 0; width: 100%; height: 100%; max-width: none;
  max-height: none; margin: 0; padding: 0; border: 0; background: #000; color: #eeeeee;
  touch-action: pinch-zoom; overflow: hidden; }
.viewer::backdrop { background: #000; }
.viewer figure { display: flex; flex-direction: column; align-items: center;
  justify-content: center; height: 100%; margin: 0; padding: 0 0 .5rem; }
.viewer img { display: block; max-width: 100%; max-height: calc(100% - 4.5rem);
  width: auto; height: auto; object-fit: contain; }
.viewer figcaption { max-width: 60em; padding: .4rem 1rem 0; text-align: center; }
.viewer .info { font-size: .85rem; color: #c8c8c8; }
.viewer .info:empty, .viewer .text:empty { display: none; }
.viewer a { color: #9cc7ff; }
.viewer button { position: absolute; width: 3rem; height: 3rem; border: 0; border-radius: 50%;
  background: rgba(0, 0, 0, .55); color: #ffffff; font-size: 1.9rem; line-height: 1;
  cursor: pointer; }
.viewer button:disabled { visibility: hidden; }
.viewer .prev { left: .5rem; top: calc(50% - 1.5rem); }
.viewer .next { right: .5rem; top: calc(50% - 1.5rem); }
.viewer .close { right: .5rem; top: .5rem; }
)css";

// Without scripts every thumbnail is a plain link to its web copy. With them, a click opens
// the viewer and adds "#ID" to the address, so that every photo has an address of its own,
// Back closes the viewer, and the address opened later shows the same photo. Only the fragment
// changes: a file:// page may not change its path.
constexpr std::string_view kScript = R"js((() => {
  'use strict';
  const grid = document.getElementById('photos');
  if (!grid) return;
  // The rest of the page waits unparsed in a <noscript>. Its thumbnails are fetched only when
  // they come on screen, so that a long page costs what its first screen shows.
  const near = new IntersectionObserver((seen) => {
    for (const e of seen) {
      if (!e.isIntersecting) continue;
      const img = e.target;
      near.unobserve(img);
      if (img.dataset.srcset) img.srcset = img.dataset.srcset;
      img.src = img.dataset.src;
    }
  }, {rootMargin: '0px 0px 48px 0px'});
  const rest = grid.querySelector('noscript');
  let waiting = [];
  if (rest) {
    const parsed = document.createElement('template');
    parsed.innerHTML = rest.textContent;
    waiting = [...parsed.content.querySelectorAll('figure')];
    for (const img of parsed.content.querySelectorAll('img')) {
      img.dataset.src = img.getAttribute('src');
      if (img.hasAttribute('srcset')) img.dataset.srcset = img.getAttribute('srcset');
      img.removeAttribute('srcset');
      img.removeAttribute('src');
      img.removeAttribute('loading');
    }
    rest.remove();
  }
  const shown = [...grid.querySelectorAll('figure')];
  const links = shown.concat(waiting).map((f) => f.querySelector('a'));
  const place = new Map(links.map((a, i) => [a.id, i]));

  // More of the page is added as the visitor comes near its end.
  const end = document.createElement('div');
  grid.after(end);
  const addUpTo = (count) => {
    const adding = waiting.splice(0, Math.max(0, count - shown.length));
    if (!adding.length) return;
    const part = document.createDocumentFragment();
    for (const figure of adding) { part.append(figure); shown.push(figure); }
    grid.append(part);
    for (const figure of adding) near.observe(figure.querySelector('img'));
  };
  if (waiting.length) {
    const watch = new IntersectionObserver((seen) => {
      if (!seen.some((e) => e.isIntersecting)) return;
      addUpTo(shown.length + 12);
      watch.unobserve(end);
      if (waiting.length) watch.observe(end);
    });
    watch.observe(end);
  }

  let viewer = null;
  let current = -1;
  let pushed = false;
  const parts = {};
  const make = () => {
    viewer = document.createElement('dialog');
    viewer.className = 'viewer';
    viewer.setAttribute('aria-label', 'Photo viewer');
    viewer.innerHTML = '<figure><img alt=""><figcaption><span class="text"></span>' +
      '<span class="info"></span> <a class="original" hidden>Original</a></figcaption></figure>' +
      '<button type="button" class="prev" aria-label="Previous photo">\u2039</button>' +
      '<button type="button" class="next" aria-label="Next photo">\u203A</button>' +
      '<button type="button" class="close" aria-label="Close">\u00D7</button>';
    for (const name of ['img', '.text', '.info', '.original', '.prev', '.next', '.close'])
      parts[name] = viewer.querySelector(name);
    parts['.prev'].addEventListener('click', () => step(-1));
    parts['.next'].addEventListener('click', () => step(1));
    parts['.close'].addEventListener('click', () => close());
    viewer.addEventListener('cancel', (e) => { e.preventDefault(); close(); });
    viewer.addEventListener('keydown', (e) => {
      if (e.key === 'ArrowLeft') { e.preventDefault(); step(-1); }
      else if (e.key === 'ArrowRight') { e.preventDefault(); step(1); }
    });
    let start = null;
    viewer.addEventListener('pointerdown', (e) => { start = [e.clientX, e.clientY]; });
    viewer.addEventListener('pointerup', (e) => {
      if (!start) return;
      const dx = e.clientX - start[0];
      const dy = e.clientY - start[1];
      start = null;
      if (Math.abs(dx) > 40 && Math.abs(dx) > 1.5 * Math.abs(dy)) step(dx < 0 ? 1 : -1);
    });
    viewer.addEventListener('pointercancel', () => { start = null; });
    document.body.append(viewer);
  };

  // The web copy as large as the screen shows it, and never beyond its own pixels: the
  // smaller copy, and the larger (".w2.jpg") where the screen has the pixels for it.
  const load = (img, a) => {
    const w = +a.dataset.w;
    const h = +a.dataset.h;
    const room = Math.max(100, innerHeight - 72);
    const href = a.getAttribute('href');
    let sources = href + ' ' + w + 'w';
    if (a.dataset.w2) sources += ', ' + href.replace(/\.w\.jpg$/, '.w2.jpg') + ' ' + a.dataset.w2 + 'w';
    img.sizes = Math.round(Math.min(innerWidth, room * w / h, w)) + 'px';
    img.srcset = sources;
    img.src = href;
  };
  const preload = (i) => {
    if (i >= 0 && i < links.length) load(new Image(), links[i]);
  };
  const show = (i) => {
    if (!viewer) make();
    current = i;
    const a = links[i];
    const img = parts.img;
    img.alt = a.querySelector('img').alt;
    img.removeAttribute('srcset');
    img.onload = () => { preload(i + 1); preload(i - 1); };
    load(img, a);
    const caption = a.parentElement.querySelector('figcaption');
    parts['.text'].textContent = caption ? caption.textContent : '';
    parts['.info'].textContent = a.dataset.info || '';
    const original = parts['.original'];
    original.hidden = !a.dataset.original;
    if (a.dataset.original) original.href = a.dataset.original;
    parts['.prev'].disabled = i === 0 && !grid.dataset.previous;
    parts['.next'].disabled = i === links.length - 1 && !grid.dataset.next;
    if (!viewer.open) {
      document.body.classList.add('viewing');
      viewer.showModal();
      parts['.close'].focus();
    }
  };
  const step = (by) => {
    const i = current + by;
    if (i < 0 || i >= links.length) {
      const other = by < 0 ? grid.dataset.previous : grid.dataset.next;
      if (other) location.replace(other);
      return;
    }
    history.replaceState(history.state, '', '#' + links[i].id);
    show(i);
  };
  const hide = () => {
    if (!viewer || !viewer.open) return;
    viewer.close();
    document.body.classList.remove('viewing');
    addUpTo(current + 1);
    links[current].focus();
  };
  const close = () => {
    if (pushed) { pushed = false; history.back(); return; }
    history.replaceState(history.state, '', location.pathname + location.search);
    hide();
  };
  const follow = () => {
    let id = '';
    try { id = decodeURIComponent(location.hash.slice(1)); } catch (e) { id = ''; }
    const i = place.get(id);
    if (i === undefined) { pushed = false; hide(); return; }
    addUpTo(i + 1);
    show(i);
  };
  grid.addEventListener('click', (e) => {
    const a = e.target.closest("#photos a[data-w]");
    if (!a || e.button !== 0 || e.ctrlKey || e.metaKey || e.shiftKey || e.altKey) return;
    e.preventDefault();
    pushed = true;
    history.pushState(history.state, '', '#' + a.id);
    follow();
  });
  addEventListener('popstate', follow);
  follow();
})();
)js";

}  // namespace

// Each tile must be given its aspect ratio as --r. Its starting width is r times the row height
// and its growth is proportional to r, so tiles sharing a row's spare width stay equally high.
// With r = 1.5 and a height of 150px a tile starts at 225px and stops at 292.5px. The empty
// ::after item, with its huge growth factor, takes nearly all spare width of the last row. The
// noscript element uses display: contents so that, without scripts, its tiles join the same rows.
// The view refers to a literal and stays valid for the whole run.
std::string_view AlbumStyleSheet() {
  return kStyle;
}

// `pushed` records that a click added a history entry. Closing then goes back, and popstate leads
// through `follow` to `hide`; a viewer opened from an address has no such entry, so its fragment
// is replaced instead. Stepping also replaces, so one Back closes the viewer after any number of
// steps. `hide` adds the current figure to the page before focusing its link, which cannot take
// focus outside the document. `load` sets sizes and srcset before src: a 1600 by 1200 copy in a
// 1200 by 900 window has 828px of height, giving min(1200, 1104, 1600) = 1104px.
std::string_view AlbumScript() {
  return kScript;
}

}  // namespace orv
