#include "core/generator/HtmlText.h"

#include <cstring>

namespace orv {

namespace {

// The bytes that would end or change an address: % # " < > : \ | ? * and 0x01-0x1F.
struct PercentTable {
  bool needs[256] = {};
  constexpr PercentTable() {
    for (int c = 0x01; c <= 0x1F; ++c)
      needs[c] = true;
    for (unsigned char c : std::string_view("%#\"<>:\\|?*"))
      needs[c] = true;
  }
};
constexpr PercentTable kPercent;

}  // namespace

void AppendAddressPart(std::string& out, std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  size_t start = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (!kPercent.needs[c])
      continue;
    out.append(name.data() + start, i - start);
    const char encoded[3] = {'%', kHex[c >> 4], kHex[c & 0x0F]};
    out.append(encoded, 3);
    start = i + 1;
  }
  out.append(name.data() + start, name.size() - start);
}

void AppendTextPart(std::string& out, std::string_view name) {
  size_t start = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const char* ref = nullptr;
    switch (name[i]) {
      case '"':
        ref = "&quot;";
        break;
      case '<':
        ref = "&lt;";
        break;
      case '>':
        ref = "&gt;";
        break;
      case '&':
        ref = "&amp;";
        break;
      default:
        continue;
    }
    out.append(name.substr(start, i - start));
    out += ref;
    start = i + 1;
  }
  out.append(name.substr(start));
}

void AppendCrLf(std::string& out, std::string_view text) {
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos)
      break;
    out.append(text.substr(start, nl - start));
    out += "\r\n";
    start = nl + 1;
  }
  out.append(text.substr(start));
}

std::string TextModeRead(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\0')
      continue;
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
      continue;
    text += c;
  }
  return text;
}

}  // namespace orv
