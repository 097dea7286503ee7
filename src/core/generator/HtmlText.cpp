#include "core/generator/HtmlText.h"

#include <cstring>

#include "core/platform/Strings.h"

namespace orv {

namespace {

// The ASCII bytes that would end or change an address: % # & " < > : \ | ? *, 0x01-0x1F and 0x7F.
// A browser reads "&copy" in an attribute as a character reference.
struct PercentTable {
  bool needs[128] = {};
  constexpr PercentTable() {
    for (int c = 0x01; c <= 0x1F; ++c)
      needs[c] = true;
    needs[0x7F] = true;
    for (unsigned char c : std::string_view("%#&\"<>:\\|?*"))
      needs[c] = true;
  }
};
constexpr PercentTable kPercent;

// U+FFFD REPLACEMENT CHARACTER, what a browser shows for a byte that is not UTF-8.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

void AppendPercentEncoded(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const char encoded[3] = {'%', kHex[c >> 4], kHex[c & 0x0F]};
  out.append(encoded, 3);
}

void AppendAddressPart(std::string& out, std::string_view name) {
  size_t start = 0;
  size_t i = 0;
  while (i < name.size()) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x80) {
      if (!kPercent.needs[c]) {
        ++i;
        continue;
      }
    } else if (const size_t n = Utf8SequenceLength(name, i); n != 0) {
      // A valid UTF-8 letter stays as it is; a stray byte would be read as U+FFFD.
      i += n;
      continue;
    }
    out.append(name.data() + start, i - start);
    AppendPercentEncoded(out, c);
    start = ++i;
  }
  out.append(name.data() + start, name.size() - start);
}

void AppendTextPart(std::string& out, std::string_view name) {
  size_t start = 0;
  size_t i = 0;
  while (i < name.size()) {
    std::string_view ref;
    if (static_cast<unsigned char>(name[i]) >= 0x80) {
      if (const size_t n = Utf8SequenceLength(name, i); n != 0) {
        i += n;
        continue;
      }
      ref = kReplacement;
    } else {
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
          ++i;
          continue;
      }
    }
    out.append(name.substr(start, i - start));
    out += ref;
    start = ++i;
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
