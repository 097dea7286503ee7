#include "core/generator/LinksTable.h"

#include <algorithm>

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

// The address is written unquoted, as designed, so a blank, a tab, '"', '<', '>' or '`' inside
// it would end the attribute or the tag, and the browser would cut the link: those bytes are
// percent-encoded. Blanks and tabs before or after it end nothing, and an address the user put
// in double quotes is a quoted value already: both stay as they stand, as does every other byte
// and the line break that ends the address.
void AppendLinkAddress(std::string& page, std::string_view address) {
  const size_t end =
      !address.empty() && address.back() == '\n' ? address.size() - 1 : address.size();
  const std::string_view blanks = " \t";
  const size_t first = std::min(address.substr(0, end).find_first_not_of(blanks), end);
  const size_t last = address.substr(0, end).find_last_not_of(blanks) + 1;  // 0 when all blank
  const std::string_view inside = address.substr(first, last > first ? last - first : 0);
  page += address.substr(0, first);
  if (inside.size() >= 2 && inside.front() == '"' && inside.back() == '"') {
    page += inside;
  } else {
    for (const char c : inside) {
      if (c == ' ' || c == '\t' || c == '"' || c == '<' || c == '>' || c == '`')
        AppendPercentEncoded(page, static_cast<unsigned char>(c));
      else
        page += c;
    }
  }
  page += address.substr(first + inside.size());
}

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
    AppendLinkAddress(page, address);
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
