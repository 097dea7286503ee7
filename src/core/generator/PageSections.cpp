#include "core/generator/PageSections.h"

#include "core/generator/HtmlText.h"
#include "core/generator/LinksTable.h"
#include "core/platform/FileSystem.h"

namespace orv {

namespace {

void AppendInt(std::string& page, long long value) {
  page += std::to_string(value);
}

// ` name="#colour"`-style attributes are written only for a colour that is set.
void AppendIfSet(std::string& page, std::string_view before, const ColourSetting& colour,
                 std::string_view after) {
  if (colour.text().empty())
    return;
  page += before;
  page += colour.text();
  page += after;
}

}  // namespace

void WriteDocumentHead(std::string& page, const GallerySettings& settings) {
  page +=
      "<html><head><meta http-equiv=\"Content-Language\" content=\"en-us\">\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html;\ncharset=utf-8\">\n";
  if (!settings.pageSetup.pageTitle.empty()) {
    page += "<title>";
    page += settings.pageSetup.pageTitle;
    page += "</title>";
  }
  if (!settings.linksScripts.headSectionFile.empty()) {
    AppendSnippetFile(page, settings.linksScripts.headSectionFile);
  }
  page += "</head>\n";
}

void WriteBodyTag(std::string& page, const GallerySettings& settings) {
  page += "<body ";
  if (!settings.paths.bgImageWebPath.empty()) {
    page += "background= \"";
    page += settings.paths.bgImageWebPath;
    page += '"';
  }
  AppendIfSet(page, "bgcolor=\"#", settings.pageSetup.pageBgColour, "\"");
  page += ">\n";
}

std::string ReadSnippetFile(const std::string& path) {
  const std::optional<std::string> bytes = ReadWholeFile(path);
  return bytes ? TextModeRead(*bytes) : std::string();
}

void AppendSnippetFile(std::string& page, const std::string& path) {
  const std::optional<std::string> bytes = ReadWholeFile(path);
  if (!bytes)
    return;
  page += "\n\n";
  page += TextModeRead(*bytes);
  page += "\n\n";
}

void WriteHeaderBlock(std::string& page, const PageSetupSettings& s) {
  page += "<div align=\"center\">\n<center>\n<table border=\"";
  page += s.headerBorder;
  page += '"';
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
  for (const auto& style : styles)
    page += style[0];
  page += s.headerText;
  for (const auto& style : styles)
    page += style[1];
  page += "</font>\n";
  if (!s.extraText.empty()) {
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

void WriteHorizontalRule(std::string& page, const PageSetupSettings& s) {
  page += "<hr";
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

void WriteLinksTable(std::string& page, const GallerySettings& settings) {
  const std::optional<std::string> bytes = ReadWholeFile(settings.linksScripts.linksFile);
  if (!bytes)
    return;
  AppendLinksTable(page, *bytes, settings.linksScripts, settings.pageSetup.headerFontFace);
}

void WritePageLinks(std::string& page, const RunState& state, const std::string& startFileName,
                    int startNumber, int pageIndex) {
  PageLinksBlock(state, startFileName, startNumber).AppendTo(page, pageIndex);
}

PageLinksBlock::PageLinksBlock(const RunState& state, const std::string& startFileName,
                               int startNumber)
    : empty_(state.pageCount <= 1), frameView_(state.frameView), startFileName_(startFileName) {
  if (empty_)
    return;
  unmarked_ =
      "<div align=\"center\">\n<center>\n<table border=\"0\">\n<tr>\n"
      "<td width=\"100%\" valign=\"middle\" align=\"center\">\n";
  linkStarts_.reserve(static_cast<size_t>(state.pageCount) * 2);
  numbers_.reserve(static_cast<size_t>(state.pageCount));
  for (int k = 0; k < state.pageCount; ++k) {
    numbers_.push_back(std::to_string(static_cast<long long>(startNumber) + k));
    const std::string& number = numbers_.back();
    linkStarts_.push_back(unmarked_.size());
    unmarked_ += "<a href=\"";
    unmarked_ += startFileName;
    unmarked_ += number;
    unmarked_ += frameView_ ? ".htm\" target = \"contents\">Page " : ".htm\">Page ";
    unmarked_ += number;
    unmarked_ += "</a>&nbsp;&nbsp;\n";
    linkStarts_.push_back(unmarked_.size());
    // The first row holds nine links, every further row eight.
    if (k != 0 && k % 8 == 0)
      unmarked_ += "<br>";
  }
  unmarked_ += "</td>\n</tr>\n</table>\n</center>\n</div>\n";
}

void PageLinksBlock::AppendTo(std::string& page, int pageIndex) const {
  if (empty_)
    return;
  if (frameView_ || pageIndex < 0 || static_cast<size_t>(pageIndex) >= numbers_.size()) {
    page += unmarked_;
    return;
  }
  // The current page keeps its link and is marked with asterisks.
  const size_t begin = linkStarts_[2 * static_cast<size_t>(pageIndex)];
  const size_t end = linkStarts_[2 * static_cast<size_t>(pageIndex) + 1];
  const std::string& number = numbers_[static_cast<size_t>(pageIndex)];
  page.append(unmarked_, 0, begin);
  page += "<a href=\"";
  page += startFileName_;
  page += number;
  page += ".htm\">*Page ";
  page += number;
  page += "*</a>&nbsp;&nbsp;\n";
  page.append(unmarked_, end, std::string::npos);
}

void WriteImageTable(std::string& page, RunState& state, const GallerySettings& settings,
                     const ImageEntries& images, const std::string& imagesHref) {
  const ImageLayoutSettings& layout = settings.imageLayout;
  page += state.frameView ? "<div>\n<table border=\""
                          : "<div align=\"center\">\n<center>\n<table border=\"";
  page += layout.imageBorder;
  page += "\" ";
  AppendIfSet(page, "bgcolor=\"#", layout.imageTableBgColour, "\"");
  AppendIfSet(page, "bordercolorlight=\"#", layout.imageBorderLight, "\" ");
  AppendIfSet(page, "bordercolordark=\"#", layout.imageBorderDark, "\"\n");
  page += "cellspacing=\"";
  page += layout.imageSpacing;
  page += "\" cellpadding=\"";
  page += layout.imagePadding;
  page += "\">";

  // The link start and the cell start are the same for every cell of the run.
  std::string cellStart = "\n<td width=\"";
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
  std::string linkEnd;
  if (state.frameView)
    linkEnd += " target = \"main\"";
  if (!imagesHref.empty()) {
    linkEnd += ' ';
    linkEnd += imagesHref;
    linkEnd += ' ';
  }
  linkEnd += settings.pageSetup.openImageInNewWindow ? " target=\"_blank\">\n" : ">\n";

  const size_t count = images.size();
  if (static_cast<size_t>(state.imageCursor) >= count)
    state.allImagesPlaced = true;
  for (int row = 0; row < layout.rowCount && !state.allImagesPlaced; ++row) {
    page += "<tr>\n";
    for (int col = 0; col < layout.colCount; ++col) {
      const ImageEntry& e = images[static_cast<size_t>(state.imageCursor)];
      page += cellStart;
      page += "<a href=\"";
      page += e.fullSizeUrl;
      page += '"';
      page += linkEnd;
      page += "<img border=\"0\" src=\"";
      page += e.thumbUrl;
      if (settings.paths.useThumbsFile) {
        page += "\" ";
        page += e.description;
        page += "></a>";
      } else {
        page += "\"></a>";
      }
      if (layout.useFilenameAsDescription) {
        page += "<p>";
        AppendTextPart(page, e.fileName);
        page += "</p>";
      }
      page += "</td>\n";
      if (static_cast<size_t>(++state.imageCursor) >= count) {
        state.allImagesPlaced = true;
        break;
      }
    }
    page += "</tr>\n";
  }
}

void WritePageHeading(std::string& page, const ImageLayoutSettings& layout, int pageIndex) {
  page += "<table border=\"";
  page += layout.imageBorder;
  page += "\" width=\"";
  page += layout.cellWidth;
  page += "\" ";
  // An empty colour is left out: bgcolor="#" would paint the heading black.
  AppendIfSet(page, "bordercolorlight=\"#", layout.imageBorderLight, "\" ");
  AppendIfSet(page, "bordercolordark=\"#", layout.imageBorderDark, "\"");
  page += "cellspacing=\"";
  page += layout.imageSpacing;
  page += "\" cellpadding=\"";
  page += layout.imagePadding;
  page += '"';
  AppendIfSet(page, " bgcolor=\"#", layout.imageTableBgColour, "\"");
  page += "><tr><td width=\"100%\" align=\"center\">Page ";
  AppendInt(page, static_cast<long long>(pageIndex) + 1);
  page += "\n</td>\n</tr>\n</table>";
}

}  // namespace orv
