// One page of an album as HTML: the way back up, the album's sub-albums as cover tiles, its
// photos in justified rows, and the links to its other pages. Every address in it is relative,
// so the site works from any web space and from file://.
#pragma once

#include <string>
#include <vector>

#include "core/imaging/ImageHeader.h"

namespace orv {

// A photo (or an album's cover) as a page shows it. The addresses are relative to the page.
struct PageTile {
  std::string id;  // the photo's address on the page ("#" + id), unique on it
  std::string thumb;
  std::string thumb2x;  // for sharp screens; empty when the photo is too small for one
  int thumb2xHeight = 0;
  ImageSize thumbSize;    // of `thumb`
  std::string web;        // the smaller web copy, which a plain link opens
  ImageSize webSize;      // of `web`
  int webLargeWidth = 0;  // 0 when the photo is too small for a larger copy, which is named as
                          // `web` with ".w2.jpg" for ".w.jpg"
  std::string original;   // empty unless the original is linked
  std::string caption;
  std::string alt;
  std::string info;  // the date and the camera's settings, as chosen to be shown
};

struct AlbumCard {
  std::string href;  // the album's first page
  std::string title;
  size_t photoCount = 0;
  PageTile cover;
};

struct Breadcrumb {
  std::string title;
  std::string href;  // empty for the album the page belongs to
};

struct AlbumPageContent {
  std::string language;
  std::string title;       // of the album
  std::string headerText;  // the user's header text, on the site's first page
  std::string background;  // the user's background colour as RRGGBB, or empty
  std::string assets;      // the folder of the style sheet and script, relative, ending in "/"
  std::string favicon;
  std::string previewImage;  // for shared links; empty for none
  std::string pageUrl;       // the page's own published address; empty when unknown
  std::vector<Breadcrumb> crumbs;
  std::vector<AlbumCard> albums;  // on an album's first page only
  std::vector<PageTile> tiles;
  int pageNumber = 1;                  // from 1
  std::vector<std::string> pageHrefs;  // every page of the album, the first first
  // The photo before the first and after the last of this page, on the pages beside it.
  std::string previousPhoto;
  std::string nextPhoto;
};

// Photos written as plain elements; the rest of a page waits in a <noscript> element, from
// which the script adds them as the visitor scrolls, so that a long page starts light. Without
// scripts the browser shows them all.
inline constexpr size_t kTilesAtFirst = 8;
// The first few thumbnails are fetched at once; the rest when they come near the screen.
inline constexpr size_t kEagerTiles = 4;

std::string WriteAlbumPage(const AlbumPageContent& page);

// The file name of an album's page `number` (from 1): "index.html", "page-2.html", ...
std::string AlbumPageName(int number);

}  // namespace orv
