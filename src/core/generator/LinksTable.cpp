#include "core/generator/LinksTable.h"

#include "core/generator/HtmlText.h"

namespace orv {

namespace {

// Lines are taken whole, however long, each with its line break when it has one.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  bool Next(std::string_view& line) {
    if (pos_ >= text_.size())
      return false;
    const size_t nl = text_.find('\n', pos_);
    const size_t end = nl == std::string_view::npos ? text_.size() : nl + 1;
    line = text_.substr(pos_, end - pos_);
    pos_ = end;
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

void AppendLinksTable(std::string& page, std::string_view fileBytes,
                      const LinksScriptsSettings& links, const std::string& headerFontFace) {
  page += "<br><div align=\"center\"> <center>\n<table border=\"";
  page += links.linksBorder;
  page += "\" width = \"";
  page += links.linksWidth;
  page += "%\"";
  if (!links.linksBorderLight.text().empty()) {
    page += " bordercolorlight =\"#";
    page += links.linksBorderLight.text();
    page += '"';
  }
  if (!links.linksBorderDark.text().empty()) {
    page += " bordercolordark =\"#";
    page += links.linksBorderDark.text();
    page += '"';
  }
  if (!links.linksTableBgColour.text().empty()) {
    page += "bgcolor =\"#";
    page += links.linksTableBgColour.text();
    page += '"';
  }
  page += " cellspacing = \"";
  page += links.linksSpacing;
  page += "\" cellpadding = \"";
  page += links.linksPadding;
  page += "\">\n<tr>";

  const std::string text = TextModeRead(fileBytes);
  LineReader reader(text);
  std::string_view line;
  while (reader.Next(line)) {
    if (line.front() == '\n')
      continue;  // an empty line between pairs
    std::string_view linkText = line;
    if (linkText.back() == '\n')
      linkText.remove_suffix(1);
    std::string_view address;
    if (!reader.Next(address))
      break;  // a text without its address is dropped
    page += "<td valign=\"middle\" align=\"center\"";
    if (!links.linksCellBgColour.text().empty()) {
      page += " bgcolor =\"#";
      page += links.linksCellBgColour.text();
      page += '"';
    }
    // The address keeps its line break, which thus stands before the ">".
    page += ">\n<a href= ";
    page += address;
    page += '>';
    if (links.linksUseHeaderFont) {
      page += "<font face = \"";
      page += headerFontFace;
      page += "\"> ";
      page += linkText;
      page += "</font></a>\n</td>\n";
    } else {
      page += linkText;
      page += "</a>\n</td>\n";
    }
  }
  page += "</tr>\n</table>\n</div><br>\n";
}

}  // namespace orv
