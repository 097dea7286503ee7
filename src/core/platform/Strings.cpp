/*
 * Compares, parses, validates and converts text held as plain bytes, without consulting the
 * locale. Case is folded one byte at a time with FoldAscii, and the name order is built on that
 * comparison. Stored text of unknown encoding is first tested as UTF-8, sequence by sequence, and
 * is converted from windows-1252 only when that test fails. The functions share no state but the
 * constant code page table.
 */
#include "core/platform/Strings.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace orv {

namespace {

// windows-1252 code points for 0x80..0x9F; 0 where the code page leaves the byte undefined.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes at most three bytes, which is enough for code points up to 0xFFFF; the table and the
// Latin-1 bytes stay below that. 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

// Orders by the first byte that still differs after folding, taken as unsigned so that bytes from
// 0x80 up don't turn negative. When one text is the start of the other, the shorter comes first.
int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
  const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
  size_t i = 0;
  for (;;) {
    // Bytes that are equal are equal folded too: skip them eight at a time, then one at a time
    // up to the first difference.
    while (i + 8 <= n) {
      uint64_t wa;
      uint64_t wb;
      std::memcpy(&wa, pa + i, 8);
      std::memcpy(&wb, pb + i, 8);
      // Only tells that a difference lies within these eight bytes; the byte loop below finds
      // where. If that pair folds to the same byte, the outer loop resumes the fast skip after it.
      if (wa != wb)
        break;
      i += 8;
    }
    while (i < n && pa[i] == pb[i])
      ++i;
    if (i == n)
      break;
    const unsigned char ca = FoldAscii(pa[i]);
    const unsigned char cb = FoldAscii(pb[i]);
    if (ca != cb)
      return ca < cb ? -1 : 1;
    ++i;
  }
  if (a.size() == b.size())
    return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
  const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
  for (size_t i = 0; i < a.size(); ++i) {
    if (pa[i] != pb[i] && FoldAscii(pa[i]) != FoldAscii(pb[i]))
      return false;
  }
  return true;
}

// The byte comparison breaks ties, so names that differ only in case still have a fixed order and
// never count as equivalent in a sort or an ordered container.
bool WindowsNameLess(std::string_view a, std::string_view b) {
  const int c = CompareNoCase(a, b);
  if (c != 0)
    return c < 0;
  return a < b;
}

// Text without digits after the optional blanks and sign gives 0, and whatever follows the digits
// is ignored: " -12x" gives -12.
int Atoi(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int64_t value = 0;
  // The magnitude is collected as a positive number, and the negative side reaches one further:
  // 2147483648 against 2147483647. Since `value` is within the limit before each step, multiplying
  // by 10 cannot overflow 64 bits.
  const int64_t limit = negative ? -static_cast<int64_t>(INT_MIN) : INT_MAX;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > limit) {
      value = limit;
      // Skip the remaining digits; the value is already saturated.
      while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
      break;
    }
  }
  return static_cast<int>(negative ? -value : value);
}

// Returns the length in bytes, 1 to 4, of the sequence that starts at `at`, or 0 when it is
// malformed or cut off by the end of the text. `at` must be less than the size, as the first byte
// is read unchecked.
size_t Utf8SequenceLength(std::string_view text, size_t at) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  size_t extra = 0;
  char32_t cp = 0;
  if (c < 0x80) {
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (at + extra >= text.size())
    return 0;
  for (size_t k = 1; k <= extra; ++k) {
    const unsigned char cc = static_cast<unsigned char>(text[at + k]);
    if ((cc & 0xC0) != 0x80)
      return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Overlong forms, surrogates and code points beyond Unicode are not UTF-8.
  if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
      (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    return 0;
  }
  return extra + 1;
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t n = Utf8SequenceLength(text, i);
    // The zero must end the loop here, as adding it to `i` would never advance.
    if (n == 0)
      return false;
    i += n;
  }
  return true;
}

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else if (c < 0xA0) {
      const char16_t cp = kCp1252High[c - 0x80];
      // Undefined bytes keep their Latin-1 meaning (C1 controls), as Windows maps them.
      AppendUtf8(out, cp != 0 ? cp : c);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

// The choice is made for the whole text: a single malformed byte has all of it read as
// windows-1252. A lone E9 becomes C3 A9, while C3 A9 on its own is kept.
std::string TextFromStoredBytes(std::string_view bytes) {
  return IsValidUtf8(bytes) ? std::string(bytes) : Windows1252ToUtf8(bytes);
}

std::string Counted(size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

void RemoveOneTrailing(std::string& text, char c) {
  if (text.empty() || text.back() != c)
    return;
  // Keeps the root, which would otherwise become an empty path; WithoutTrailingSlash relies on
  // this.
  if (c == '/' && text == "/")
    return;
  text.pop_back();
}

std::string FileNamePart(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Expects lines that end in a bare "\n"; a "\r" already there is kept, so "\r\n" becomes "\r\r\n".
std::string ToCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 16);
  for (char c : text) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

}  // namespace orv
