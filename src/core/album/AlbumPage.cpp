/*
 * Turns the contents of one album page into a single HTML string. WriteAlbumPage appends the parts
 * from top to bottom: the head, the way back up, the title, the cover tiles, the photos and the
 * links to the other pages. The helpers all add to the same string and keep no state, so the order
 * of the calls is the order on the page. Parts with nothing to show are left out, and the texts
 * given by the caller pass through AppendHtml.
 */
#include "core/album/AlbumPage.h"

#include "core/album/AlbumText.h"

namespace orv {

namespace {

// Only the value passes through AppendHtml; the name is written as it is and must be fixed text.
// The leading space lets calls follow one another inside a tag.
void Attribute(std::string& out, const char* name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendHtml(out, value);
  out += '"';
}

// Width by height with four decimals, so 150 by 100 gives "1.5000". A height of 0 gives 1, a
// square, instead of a division by zero.
std::string Ratio(ImageSize size) {
  const double ratio = size.height > 0 ? static_cast<double>(size.width) / size.height : 1.0;
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", ratio);
  return text;
}

// The thumbnail itself: the two densities, its size, and whether it waits until near.
void Thumbnail(std::string& out, const PageTile& tile, bool lazy, std::string_view alt) {
  out += "<img";
  Attribute(out, "src", tile.thumb);
  if (!tile.thumb2x.empty() && tile.thumbSize.height > 0) {
    // The density the sharp one has where the plain one is drawn at its own size.
    char density[16];
    // A sharp thumbnail 300 pixels tall beside a plain one of 195 is written as "1.54x", not "2x",
    // since the plain one is made taller than its row.
    std::snprintf(density, sizeof density, "%.3gx",
                  static_cast<double>(tile.thumb2xHeight) / tile.thumbSize.height);
    Attribute(out, "srcset", tile.thumb + " 1x, " + tile.thumb2x + " " + density);
  }
  Attribute(out, "width", std::to_string(tile.thumbSize.width));
  Attribute(out, "height", std::to_string(tile.thumbSize.height));
  Attribute(out, "alt", alt);
  if (lazy)
    out += " loading=\"lazy\"";
  out += '>';
}

// The link opens the smaller web copy, so a photo can be seen without the script; the data
// attributes carry the rest. Those for the larger copy, the info and the original are written only
// where there is something to tell.
void PhotoTile(std::string& out, const PageTile& tile, bool lazy) {
  out += "<figure class=\"tile\"";
  Attribute(out, "style", "--r:" + Ratio(tile.thumbSize));
  out += "><a";
  Attribute(out, "href", tile.web);
  Attribute(out, "id", tile.id);
  Attribute(out, "data-w", std::to_string(tile.webSize.width));
  Attribute(out, "data-h", std::to_string(tile.webSize.height));
  if (tile.webLargeWidth > 0)
    Attribute(out, "data-w2", std::to_string(tile.webLargeWidth));
  if (!tile.info.empty())
    Attribute(out, "data-info", tile.info);
  if (!tile.original.empty())
    Attribute(out, "data-original", tile.original);
  out += '>';
  Thumbnail(out, tile, lazy, tile.alt);
  out += "</a>";
  if (!tile.caption.empty()) {
    out += "<figcaption>";
    AppendHtml(out, tile.caption);
    out += "</figcaption>";
  }
  out += "</figure>\n";
}

// Of the cover only the thumbnails and their size are used; the link goes to the album, not to the
// cover's photo. Covers are not lazy, as they stand above the photos.
void AlbumTile(std::string& out, const AlbumCard& card) {
  out += "<figure class=\"tile album\"";
  Attribute(out, "style", "--r:" + Ratio(card.cover.thumbSize));
  out += "><a";
  Attribute(out, "href", card.href);
  out += '>';
  // The album's name follows as the link's text; the picture adds nothing to it.
  Thumbnail(out, card.cover, false, "");
  out += "<span class=\"name\">";
  AppendHtml(out, card.title);
  out += "</span></a><figcaption>";
  out += std::to_string(card.photoCount);
  out += card.photoCount == 1 ? " photo" : " photos";
  out += "</figcaption></figure>\n";
}

void Head(std::string& out, const AlbumPageContent& page) {
  out += "<!DOCTYPE html>\n<html";
  Attribute(out, "lang", page.language);
  out += ">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<meta name=\"color-scheme\" content=\"light dark\">\n<title>";
  AppendHtml(out, page.title);
  out += "</title>\n<meta property=\"og:title\"";
  Attribute(out, "content", page.title);
  out += ">\n<meta property=\"og:type\" content=\"website\">\n";
  if (!page.previewImage.empty()) {
    out += "<meta property=\"og:image\"";
    Attribute(out, "content", page.previewImage);
    out += ">\n";
  }
  if (!page.pageUrl.empty()) {
    out += "<meta property=\"og:url\"";
    Attribute(out, "content", page.pageUrl);
    out += ">\n";
  }
  if (!page.favicon.empty()) {
    out += "<link rel=\"icon\"";
    Attribute(out, "href", page.favicon);
    out += ">\n";
  }
  out += "<link rel=\"stylesheet\"";
  Attribute(out, "href", page.assets + "album.css");
  out += ">\n";
  if (!page.background.empty()) {
    // The user's background in the light scheme, with text that reads on it.
    const unsigned long rgb = std::strtoul(page.background.c_str(), nullptr, 16);
    // Brightness from 0 to 255, with green weighing most. For 336699 it is 0.2126 * 51 + 0.7152 *
    // 102 + 0.0722 * 153, about 95, which is below 128 and so gets the light text.
    const double luminance =
        0.2126 * ((rgb >> 16) & 255) + 0.7152 * ((rgb >> 8) & 255) + 0.0722 * (rgb & 255);
    out += "<style>@media (prefers-color-scheme: light) { :root { --bg: #";
    AppendHtml(out, page.background);
    out += luminance < 128 ? "; --fg: #f2f2f2; --muted: #d0d0d0; }"
                           : "; --fg: #111111; --muted: #3d3d3d; }";
    out += " }</style>\n";
  }
  out += "<script";
  Attribute(out, "src", page.assets + "album.js");
  out += " defer></script>\n</head>\n";
}

}  // namespace

// Any number below 1 also gives the first page's name.
std::string AlbumPageName(int number) {
  return number <= 1 ? std::string("index.html") : "page-" + std::to_string(number) + ".html";
}

std::string WriteAlbumPage(const AlbumPageContent& page) {
  std::string out;
  // A rough guess at the length that spares repeated growing; a longer page is still written
  // whole.
  out.reserve(1024 + page.tiles.size() * 480);
  Head(out, page);
  out += "<body>\n<header>\n";
  // The list includes the album itself, so a single entry means there is nothing above it to lead
  // to.
  if (page.crumbs.size() > 1) {
    out += "<nav class=\"crumbs\" aria-label=\"Albums\"><ol>";
    for (const Breadcrumb& crumb : page.crumbs) {
      if (crumb.href.empty()) {
        out += "<li aria-current=\"page\">";
        AppendHtml(out, crumb.title);
      } else {
        out += "<li><a";
        Attribute(out, "href", crumb.href);
        out += '>';
        AppendHtml(out, crumb.title);
        out += "</a>";
      }
      out += "</li>";
    }
    out += "</ol></nav>\n";
  }
  out += "<h1>";
  AppendHtml(out, page.title);
  if (page.pageHrefs.size() > 1 && page.pageNumber > 1)
    out += " <span class=\"page\">(page " + std::to_string(page.pageNumber) + ")</span>";
  out += "</h1>\n";
  if (!page.headerText.empty()) {
    out += "<p class=\"intro\">";
    AppendHtml(out, page.headerText);
    out += "</p>\n";
  }
  out += "</header>\n<main>\n";
  if (!page.albums.empty()) {
    out += "<section class=\"tiles albums\" aria-label=\"Albums\">\n";
    for (const AlbumCard& card : page.albums)
      AlbumTile(out, card);
    out += "</section>\n";
  }
  if (!page.tiles.empty()) {
    out += "<section class=\"tiles\" id=\"photos\" aria-label=\"Photos\"";
    // The neighbours' addresses sit on the photo section, so a page without photos carries none.
    if (!page.previousPhoto.empty())
      Attribute(out, "data-previous", page.previousPhoto);
    if (!page.nextPhoto.empty())
      Attribute(out, "data-next", page.nextPhoto);
    out += ">\n";
    for (size_t i = 0; i < page.tiles.size(); ++i) {
      // Opened before the ninth tile and closed after the last. Both tests depend on there being
      // more than kTilesAtFirst tiles, so with exactly eight neither tag is written. Tiles 0 to 3
      // load at once, 4 to 7 are plain but lazy, and the rest are lazy inside the element.
      if (i == kTilesAtFirst)
        out += "<noscript>\n";
      PhotoTile(out, page.tiles[i], i >= kEagerTiles);
    }
    if (page.tiles.size() > kTilesAtFirst)
      out += "</noscript>\n";
    out += "</section>\n";
  }
  if (page.pageHrefs.size() > 1) {
    out += "<nav class=\"pages\" aria-label=\"Pages\">";
    for (size_t i = 0; i < page.pageHrefs.size(); ++i) {
      // Page numbers start at 1 and the addresses at index 0. The current page's own address stays
      // unused, as its number is shown without a link.
      const int number = static_cast<int>(i) + 1;
      if (number == page.pageNumber) {
        out += "<span aria-current=\"page\">" + std::to_string(number) + "</span>";
      } else {
        out += "<a";
        Attribute(out, "href", page.pageHrefs[i]);
        out += ">" + std::to_string(number) + "</a>";
      }
    }
    out += "</nav>\n";
  }
  out += "</main>\n</body>\n</html>\n";
  return out;
}

}  // namespace orv
