/*
 * Builds the HTML of a gallery page, section by section, into a PageText from the settings and the
 * run state. Text added with += gets CR LF line breaks on the way in, AppendDiskBytes takes text
 * already in that form, and AppendShared refers to a longer piece instead of repeating it. What
 * stays the same from page to page is rendered once in the constructors of PageLinksBlock,
 * ImageTable and PageHeading; their AppendTo then adds what differs. The image table starts at the
 * cursor held in RunState and moves it on, so each page continues where the last one stopped.
 * Failed snippet reads come back as a Status, which UnreadFiles can collect across threads.
 */
#include "core/generator/PageSections.h"

#include <cstdint>

#include "core/generator/HtmlText.h"
#include "core/generator/LinksTable.h"
#include "core/platform/FileContent.h"
#include "core/platform/FileSystem.h"

namespace orv {

namespace {

// Digits hold no line breaks, so they can go in as disk bytes.
void AppendInt(PageText& page, long long value) {
  page.AppendDiskBytes(std::to_string(value));
}

// ` name="#colour"`-style attributes are written only for a colour that is set.
void AppendIfSet(PageText& page, std::string_view before, const ColourSetting& colour,
                 std::string_view after) {
  if (colour.text().empty())
    return;
  // `before` brings the opening quote and, where wanted, the "#", so an unset colour leaves no
  // half-written attribute behind.
  page += before;
  page += colour.text();
  page += after;
}

// The room a text file of `size` bytes takes in a page, its line breaks as CR LF: most files
// have a line break every few dozen bytes at the most.
size_t ReserveFor(uint64_t size) {
  // A file of 3200 bytes gets 3200 + 100 + 64 = 3364 bytes of room. The sum is made in 64 bits
  // because size_t may be narrower; a result above half its range becomes 0, so the cast cannot
  // cut it down to a misleading number.
  const uint64_t room = size + size / 32 + 64;
  return room > SIZE_MAX / 2 ? 0 : static_cast<size_t>(room);
}

}  // namespace

Status WriteDocumentHead(PageText& page, const GallerySettings& settings) {
  page +=
      "<html><head><meta http-equiv=\"Content-Language\" content=\"en-us\">\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html;\ncharset=utf-8\">\n";
  if (!settings.pageSetup.pageTitle.empty()) {
    page += "<title>";
    page += settings.pageSetup.pageTitle;
    page += "</title>";
  }
  // The status is kept, not returned at once: a head-section file that cannot be read must still
  // leave a head element that is closed.
  Status head = Ok();
  if (!settings.linksScripts.headSectionFile.empty())
    head = AppendSnippetFile(page, settings.linksScripts.headSectionFile);
  page += "</head>\n";
  return head;
}

void WriteBodyTag(PageText& page, const GallerySettings& settings) {
  page += "<body ";
  if (!settings.paths.bgImageWebPath.empty()) {
    page += "background= \"";
    page += settings.paths.bgImageWebPath;
    page += '"';
  }
  AppendIfSet(page, "bgcolor=\"#", settings.pageSetup.pageBgColour, "\"");
  page += ">\n";
}

// A failed read and an empty file both give "", so a caller that has to report the failure needs
// AppendSnippetFile, which returns the Status.
std::string ReadSnippetFile(const std::string& path) {
  const Result<std::string> bytes = ReadWholeFile(path);
  return bytes ? TextModeRead(*bytes) : std::string();
}

Status AppendSnippetFile(PageText& page, const std::string& path) {
  // The file goes straight into the page, however large: a page holds it once.
  const size_t before = page.size();
  page += "\n\n";
  TextFileCopy copy(page);
  // The first callback adds each piece as it arrives, so the file is not held a second time as one
  // string; the second learns the file's size and reserves room for it.
  if (Status read = ReadFileInPieces(
          path, [&copy](std::string_view piece) { copy.Add(piece); },
          [&page](uint64_t size) { page.Reserve(ReserveFor(size)); });
      !read) {
    // A read can fail after some pieces are already in the page. `before` was taken ahead of the
    // leading blank lines, so cutting back to it removes those as well as the partial text.
    page.Truncate(before);
    return read;
  }
  // Finish belongs after the last piece and ahead of the closing blank lines, so that anything the
  // copy still has to add stays within the snippet.
  copy.Finish();
  page += "\n\n";
  return Ok();
}

void WriteHeaderBlock(PageText& page, const PageSetupSettings& s) {
  page += "<div align=\"center\">\n<center>\n<table border=\"";
  page += s.headerBorder;
  page += '"';
  // The percent sign is added here, so the setting holds the bare number: "60" becomes a width of
  // 60%. An empty setting drops the attribute, whereas border, padding and spacing are written
  // even when empty.
  if (!s.headerWidth.empty()) {
    page += " width= \"";
    page += s.headerWidth;
    page += "%\"";
  }
  AppendIfSet(page, " bgcolor= \"#", s.headerTableBgColour, "\"");
  // The border colours of the header table are written without "#".
  AppendIfSet(page, " bordercolorlight=\"", s.headerBorderLight, "\"");
  AppendIfSet(page, " bordercolordark=\"", s.headerBorderDark, "\"");
  page += " cellpadding=\"";
  page += s.headerPadding;
  page += "\" cellspacing=\"";
  page += s.headerSpacing;
  page += "\"><tr>\n<td width=\"100%\" valign=\"middle\" align=\"center\"";
  AppendIfSet(page, " bgcolor= \"#", s.headerCellBgColour, "\"");
  page += ">\n<font face=\"";
  page += s.headerFontFace;
  page += "\" size=\"";
  AppendInt(page, s.headerFontSize);
  page += "\" color=\"#";
  page += s.headerFontColour.text();
  page += "\">\n";
  // The closing tags follow in the same order as the opening ones.
  std::string_view styles[4][2] = {{}, {}, {}, {}};
  if (s.headerFontBold)
    styles[0][0] = "<b>", styles[0][1] = "</b>";
  if (s.headerFontItalic)
    styles[1][0] = "<i>", styles[1][1] = "</i>";
  if (s.headerFontUnderline)
    styles[2][0] = "<u>", styles[2][1] = "</u>";
  if (s.headerFontStrikeout)
    styles[3][0] = "<strike>", styles[3][1] = "</strike>";
  // A style that is off leaves two empty views in its slot, so both loops can run over all four
  // slots and add nothing for it.
  for (const auto& style : styles)
    page += style[0];
  page += s.headerText;
  for (const auto& style : styles)
    page += style[1];
  page += "</font>\n";
  if (!s.extraText.empty()) {
    // The extra text takes the header's colour in both cases; the setting decides only whether it
    // takes the header's font face too. The header's size is not passed on.
    if (s.extraTextUseHeaderFont) {
      page += "<br><font face=\"";
      page += s.headerFontFace;
      page += "\" color=\"#";
    } else {
      page += "<br><font color=\"#";
    }
    page += s.headerFontColour.text();
    page += "\">";
    page += s.extraText;
    page += "</font>";
  }
  page += "</td>\n</tr>\n</table>\n</center>\n</div>\n";
}

void WriteHorizontalRule(PageText& page, const PageSetupSettings& s) {
  page += "<hr";
  // Width is a percentage and size a plain number; each is left out when empty, so the browser's
  // default applies. Width 80 and size 3 without shade or colour give width = "80%", size = "3"
  // and noshade.
  if (!s.hrWidth.empty()) {
    page += " width = \"";
    page += s.hrWidth;
    page += "%\"";
  }
  if (!s.hrSize.empty()) {
    page += " size = \"";
    page += s.hrSize;
    page += '"';
  }
  if (!s.hrShade)
    page += " noshade";
  AppendIfSet(page, " color = \"#", s.hrColour, "\"");
  page += ">\n";
}

Status WriteLinksTable(PageText& page, const GallerySettings& settings) {
  // The file is read before the page is touched, so a failure leaves the page as it was. The table
  // is then built in a string of its own and gets its CR LF line breaks when it is added to the
  // page.
  const Result<std::string> bytes = ReadWholeFile(settings.linksScripts.linksFile);
  if (!bytes)
    return bytes.failure();
  std::string table;
  AppendLinksTable(table, *bytes, settings.linksScripts, settings.pageSetup.headerFontFace);
  page += table;
  return Ok();
}

void WritePageLinks(PageText& page, const RunState& state, const std::string& startFileName,
                    int startNumber, int pageIndex) {
  // The block lives only here: the page gets a copy of the row, not a reference.
  PageText row;
  PageLinksBlock(state, startFileName, startNumber).AppendTo(row, pageIndex);
  page.AppendDiskBytes(row.Bytes());
}

PageLinksBlock::PageLinksBlock(const RunState& state, const std::string& startFileName,
                               int startNumber)
    : empty_(state.pageCount <= 1), frameView_(state.frameView), startFileName_(startFileName) {
  // A run of one page or none has nothing to link to. AppendTo tests the same flag, so the vectors
  // stay empty and are not indexed.
  if (empty_)
    return;
  AppendCrLf(unmarked_,
             "<div align=\"center\">\n<center>\n<table border=\"0\">\n<tr>\n"
             "<td width=\"100%\" valign=\"middle\" align=\"center\">\n");
  std::string start = "<a href=\"";
  // The rest of the row is assembled by plain string appends, which convert nothing, so the file
  // name has to be brought into disk form here.
  AppendCrLf(start, startFileName);
  const std::string_view middle =
      frameView_ ? ".htm\" target = \"contents\">Page " : ".htm\">Page ";
  linkStarts_.reserve(static_cast<size_t>(state.pageCount) * 2);
  numbers_.reserve(static_cast<size_t>(state.pageCount));
  for (int k = 0; k < state.pageCount; ++k) {
    // Widening before the addition keeps a large start number from overflowing int: 2147483647
    // with k = 1 gives 2147483648.
    numbers_.push_back(std::to_string(static_cast<long long>(startNumber) + k));
    const std::string& number = numbers_.back();
    // Each link adds two offsets, its begin at 2k and its end at 2k + 1, so page index 3 finds its
    // link in entries 6 and 7.
    linkStarts_.push_back(unmarked_.size());
    unmarked_ += start;
    unmarked_ += number;
    unmarked_ += middle;
    unmarked_ += number;
    unmarked_ += "</a>&nbsp;&nbsp;\r\n";
    // The end is recorded before a possible row break, so replacing the link of the current page
    // leaves the break in place.
    linkStarts_.push_back(unmarked_.size());
    // The first row holds nine links, every further row eight.
    if (k != 0 && k % 8 == 0)
      unmarked_ += "<br>";
  }
  unmarked_ += "</td>\r\n</tr>\r\n</table>\r\n</center>\r\n</div>\r\n";
}

void PageLinksBlock::AppendTo(PageText& page, int pageIndex) const {
  if (empty_)
    return;
  const std::string_view row = unmarked_;
  // The banner page's -1, or an index past the last page, gets the row with no link marked. The
  // negative test comes first because the cast to size_t would turn -1 into a huge number.
  if (frameView_ || pageIndex < 0 || static_cast<size_t>(pageIndex) >= numbers_.size()) {
    page.AppendShared(row);
    return;
  }
  // The current page keeps its link and is marked with asterisks.
  const size_t begin = linkStarts_[2 * static_cast<size_t>(pageIndex)];
  const size_t end = linkStarts_[2 * static_cast<size_t>(pageIndex) + 1];
  const std::string& number = numbers_[static_cast<size_t>(pageIndex)];
  // The row is cut around the current link: the text up to `begin` and from `end` on is shared,
  // and only the marked link is written anew. With start number 5 and page index 2 it reads "*Page
  // 7*". Frame View has returned by now, so this link needs no target.
  page.AppendShared(row.substr(0, begin));
  page += "<a href=\"";
  page += startFileName_;
  page.AppendDiskBytes(number);
  page.AppendDiskBytes(".htm\">*Page ");
  page.AppendDiskBytes(number);
  page.AppendDiskBytes("*</a>&nbsp;&nbsp;\r\n");
  page.AppendShared(row.substr(end));
}

Result<std::string> ImagesHrefInDiskForm(const std::string& path) {
  PageText text;
  TextFileCopy copy(text);
  if (Status read = ReadFileInPieces(
          path, [&copy](std::string_view piece) { copy.Add(piece); },
          [&text](uint64_t size) { text.Reserve(ReserveFor(size)); });
      !read) {
    // The pieces read so far sit in the local `text` and go with it, so the caller gets either the
    // whole snippet or the failure.
    return std::move(read).failure();
  }
  copy.Finish();
  return std::move(text).Release();
}

namespace {

// Indexed by the value of SnippetFile, so the order must match that enum: BodySection is 1 and
// finds "bodySectionFile". A new enumerator needs an entry here and a larger files_ array.
constexpr const char* kSnippetSettings[] = {"headSectionFile", "bodySectionFile", "imagesHrefFile",
                                            "linksFile"};

}  // namespace

// A successful read returns before the lock is taken, so threads wait for each other only when
// there is a failure to note.
void UnreadFiles::Note(SnippetFile file, const std::string& path, const Status& read) {
  if (read)
    return;
  const std::lock_guard<std::mutex> guard(lock_);
  std::optional<UnreadFile>& noted = files_[static_cast<size_t>(file)];
  // The first failure noted for a file stays until Take; later ones, even with another path or
  // reason, are dropped.
  if (!noted)
    noted = UnreadFile{kSnippetSettings[static_cast<size_t>(file)], path, read.reason()};
}

std::vector<UnreadFile> UnreadFiles::Take() {
  const std::lock_guard<std::mutex> guard(lock_);
  std::vector<UnreadFile> files;
  for (std::optional<UnreadFile>& noted : files_) {
    if (noted)
      files.push_back(std::move(*noted));
    // Moving the value out leaves the optional engaged, so without the reset Note would take the
    // slot as filled and ignore the next failure.
    noted.reset();
  }
  return files;
}

// settings_ is a reference that AppendTo reads again for each page, so the settings must outlive
// the table.
ImageTable::ImageTable(const GallerySettings& settings, bool frameView, std::string imagesHref)
    : settings_(settings), imagesHref_(std::move(imagesHref)) {
  const ImageLayoutSettings& layout = settings.imageLayout;
  PageText opening;
  opening +=
      frameView ? "<div>\n<table border=\"" : "<div align=\"center\">\n<center>\n<table border=\"";
  opening += layout.imageBorder;
  opening += "\" ";
  AppendIfSet(opening, "bgcolor=\"#", layout.imageTableBgColour, "\"");
  AppendIfSet(opening, "bordercolorlight=\"#", layout.imageBorderLight, "\" ");
  AppendIfSet(opening, "bordercolordark=\"#", layout.imageBorderDark, "\"\n");
  opening += "cellspacing=\"";
  opening += layout.imageSpacing;
  opening += "\" cellpadding=\"";
  opening += layout.imagePadding;
  opening += "\">";
  opening_ = opening.Bytes();

  PageText cellStart;
  cellStart += "\n<td width=\"";
  cellStart += layout.cellWidth;
  cellStart += "\" height=\"";
  cellStart += layout.cellHeight;
  cellStart += "\" valign=\"middle\" align=\"center\"";
  if (layout.imageCellBgColour.text().empty()) {
    cellStart += ">\n";
  } else {
    cellStart += "bgcolor=\"#";
    cellStart += layout.imageCellBgColour.text();
    cellStart += "\">\n";
  }
  cellStart += "<a href=\"";
  cellStart_ = cellStart.Bytes();

  // From the end of the full-size address to the start of the thumbnail's, around the snippet.
  linkTarget_ = frameView ? "\" target = \"main\"" : "\"";
  // The member is tested because the parameter has been moved from. A snippet stands among the
  // attributes of the link, so it needs a space on both sides: one ends linkTarget_, the other
  // begins linkClose_.
  if (!imagesHref_.empty()) {
    linkTarget_ += ' ';
    linkClose_ = ' ';
  }
  linkClose_ += settings.pageSetup.openImageInNewWindow ? " target=\"_blank\">\r\n" : ">\r\n";
  linkClose_ += "<img border=\"0\" src=\"";
  if (imagesHref_.empty()) {
    // With no snippet nothing comes between the two parts, so they are joined and AppendTo adds a
    // single string per cell. This has to follow the lines that complete linkClose_.
    linkTarget_ += linkClose_;
    linkClose_.clear();
  }
}

// Adds the table opening and the rows but no closing table tag; kPageClose supplies that.
void ImageTable::AppendTo(PageText& page, RunState& state, const GalleryImages& images) const {
  const ImageLayoutSettings& layout = settings_.imageLayout;
  page.AppendDiskBytes(opening_);
  const size_t count = images.size();
  // An empty list, or a cursor already at its end, sets the flag before the loops, so images is
  // not indexed out of range and the table gets no rows.
  if (static_cast<size_t>(state.imageCursor) >= count)
    state.allImagesPlaced = true;
  std::string shownName;
  for (int row = 0; row < layout.rowCount && !state.allImagesPlaced; ++row) {
    page.AppendDiskBytes("<tr>\r\n");
    for (int col = 0; col < layout.colCount; ++col) {
      const GalleryImage& e = images[static_cast<size_t>(state.imageCursor)];
      page.AppendDiskBytes(cellStart_);
      page += e.fullSizeUrl;
      page.AppendDiskBytes(linkTarget_);
      if (!imagesHref_.empty()) {
        // The images-href snippet may be long: every link refers to the one copy.
        page.AppendShared(imagesHref_);
        page.AppendDiskBytes(linkClose_);
      }
      page += e.thumbUrl;
      // The description goes inside the img tag, after the quote that ends the address, so the
      // browser reads it as attributes and not as visible text.
      if (settings_.paths.useThumbsFile) {
        page.AppendDiskBytes("\" ");
        page += e.description;
        page.AppendDiskBytes("></a>");
      } else {
        page.AppendDiskBytes("\"></a>");
      }
      if (layout.useFilenameAsDescription) {
        page.AppendDiskBytes("<p>");
        // The string is declared outside the loops so that its buffer can be reused; without the
        // clear, a caption would also carry the names before it.
        shownName.clear();
        AppendTextPart(shownName, e.fileName);
        page += shownName;
        page.AppendDiskBytes("</p>");
      }
      page.AppendDiskBytes("</td>\r\n");
      // The flag is set along with the last image, so a run that fills its last page exactly needs
      // no further page to find out. With 10 images in 2 rows of 3, the second page starts at
      // cursor 6, places 6 to 8, then 9, and stops at 10. The break leaves only the column loop,
      // so the short row is still closed.
      if (static_cast<size_t>(++state.imageCursor) >= count) {
        state.allImagesPlaced = true;
        break;
      }
    }
    page.AppendDiskBytes("</tr>\r\n");
  }
}

void WriteImageTable(PageText& page, RunState& state, const GallerySettings& settings,
                     const ImageEntries& images, const std::string& imagesHref) {
  std::string href;
  // ImageTable expects the snippet in disk form and adds it unconverted, so its line breaks are
  // changed to CR LF first.
  AppendCrLf(href, imagesHref);
  GalleryImages views;
  views.reserve(images.size());
  for (const ImageEntry& e : images)
    views.push_back({e.fileName, e.thumbUrl, e.fullSizeUrl, e.description});
  PageText table;
  ImageTable(settings, state.frameView, std::move(href)).AppendTo(table, state, views);
  page.AppendDiskBytes(table.Bytes());
}

PageHeading::PageHeading(const ImageLayoutSettings& layout) {
  PageText start;
  start += "<table border=\"";
  start += layout.imageBorder;
  start += "\" width=\"";
  start += layout.cellWidth;
  start += "\" ";
  // An empty colour is left out: bgcolor="#" would paint the heading black.
  AppendIfSet(start, "bordercolorlight=\"#", layout.imageBorderLight, "\" ");
  AppendIfSet(start, "bordercolordark=\"#", layout.imageBorderDark, "\"");
  start += "cellspacing=\"";
  start += layout.imageSpacing;
  start += "\" cellpadding=\"";
  start += layout.imagePadding;
  start += '"';
  AppendIfSet(start, " bgcolor=\"#", layout.imageTableBgColour, "\"");
  start += "><tr><td width=\"100%\" align=\"center\">Page ";
  start_ = start.Bytes();
}

void PageHeading::AppendTo(PageText& page, int pageIndex) const {
  page.AppendDiskBytes(start_);
  // The heading counts from 1 within the run and takes no account of the start number: index 0
  // gives "Page 1" even when the files start at 5. The addition is made in long long so that the
  // largest int does not overflow.
  AppendInt(page, static_cast<long long>(pageIndex) + 1);
  page.AppendDiskBytes("\r\n</td>\r\n</tr>\r\n</table>");
}

// Renders the fixed part anew on each call, so for many pages one PageHeading kept for the run
// saves that work.
void WritePageHeading(PageText& page, const ImageLayoutSettings& layout, int pageIndex) {
  PageHeading(layout).AppendTo(page, pageIndex);
}

}  // namespace orv
