/*
 * Turns file names into address-friendly slugs, escapes text for HTML and compares names the way
 * people number them. SlugOf and AppendHtml both walk their input by UTF-8 sequences and take a
 * length of 0 from Utf8SequenceLength as a byte that fits no sequence, stepping over it singly so
 * that the walk always moves on. PhotoSlugOf builds on SlugOf and relies on its result never being
 * empty. The functions keep no state between calls.
 */
#include "core/album/AlbumText.h"

#include "core/platform/Strings.h"

namespace orv {

namespace {

bool IsAsciiWordByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

// Different names can share a slug: "a b" and "a.b" both give "a-b". Letter case is kept.
std::string SlugOf(std::string_view name) {
  std::string slug;
  slug.reserve(name.size());
  // Set while dropped bytes or hyphens are being passed. The "-" is written only once a kept
  // character follows, so runs collapse and neither end gets one: " a - b.jpg" becomes "a-b-jpg".
  bool gap = false;
  size_t i = 0;
  while (i < name.size()) {
    const auto c = static_cast<unsigned char>(name[i]);
    size_t keep = 0;
    if (c < 0x80) {
      keep = IsAsciiWordByte(c) || c == '-' ? 1 : 0;
    } else {
      keep = Utf8SequenceLength(name, i);
      // U+0080 to U+009F are control characters, U+00A0 a no-break space.
      if (keep == 2 && c == 0xC2 && static_cast<unsigned char>(name[i + 1]) <= 0xA0)
        keep = 0;
    }
    if (keep == 0 || c == '-') {
      gap = true;
      // A two-byte character refused above has only its first byte skipped here; the second cannot
      // start a sequence, so the next turn drops it into the same gap.
      i += keep == 0 ? 1 : keep;
      continue;
    }
    if (gap && !slug.empty())
      slug += '-';
    gap = false;
    slug.append(name.substr(i, keep));
    i += keep;
  }
  // A name with nothing to keep, such as "...", still needs a usable slug.
  return slug.empty() ? std::string("photo") : slug;
}

std::string PhotoSlugOf(std::string_view name) {
  std::string slug = SlugOf(name);
  // Reading the first byte needs no check, since SlugOf falls back to "photo". "2024.jpg" becomes
  // "img-2024-jpg", and "_x" becomes "img-_x".
  const auto first = static_cast<unsigned char>(slug[0]);
  const bool letter =
      (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first >= 0x80;
  return letter ? slug : "img-" + slug;
}

// The result is a view into the caller's characters and lives no longer than they do.
std::string_view NameWithoutExtension(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0)
    return name;
  return name.substr(0, dot);
}

// Adds to what `out` already holds. `text` must be raw: a "&amp;" already in it comes out as
// "&amp;amp;". It must not point into `out` either, as growing `out` may move those bytes.
void AppendHtml(std::string& out, std::string_view text) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const size_t n = Utf8SequenceLength(text, i);
      if (n == 0) {
        // One replacement for each bad byte, so two stray bytes in a row give two.
        out += kReplacement;
        ++i;
      } else if (n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
        out += ' ';  // a C1 control character is an error in an HTML page
        i += 2;
      } else {
        out.append(text.substr(i, n));
        i += n;
      }
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        // Tabs and line breaks are below 0x20 too, so they also become blanks.
        out += c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
    }
    ++i;
  }
}

std::string Html(std::string_view text) {
  std::string out;
  AppendHtml(out, text);
  return out;
}

// Walks both names together, taking a digit run on both sides as one unit and anything else byte
// by byte. A digit against a non-digit is compared as plain bytes.
bool NaturalNameLess(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      size_t ei = i;
      size_t ej = j;
      while (ei < a.size() && IsDigit(a[ei]))
        ++ei;
      while (ej < b.size() && IsDigit(b[ej]))
        ++ej;
      // Leading zeros do not count towards the value.
      size_t si = i;
      size_t sj = j;
      // Stops at the run's last digit, so "000" keeps one "0" and compares as zero instead of as
      // nothing.
      while (si + 1 < ei && a[si] == '0')
        ++si;
      while (sj + 1 < ej && b[sj] == '0')
        ++sj;
      // Without leading zeros the longer run is the larger number, and equal lengths compare digit
      // by digit as text. No run is converted to an integer, so its length cannot overflow one:
      // "2" is below "10" because 1 digit is fewer than 2.
      if (ei - si != ej - sj)
        return ei - si < ej - sj;
      const int c = a.substr(si, ei - si).compare(b.substr(sj, ej - sj));
      if (c != 0)
        return c < 0;
      i = ei;
      j = ej;
      continue;
    }
    const unsigned char ca = FoldAscii(a[i]);
    const unsigned char cb = FoldAscii(b[j]);
    if (ca != cb)
      return ca < cb;
    ++i;
    ++j;
  }
  // At least one name is used up here. The one with nothing left comes first, so "a" precedes
  // "a1".
  if (a.size() - i != b.size() - j)
    return a.size() - i < b.size() - j;
  // Reached when the names differ at most in case or leading zeros, such as "a01" and "A1". The
  // whole names decide, to keep the order from resting on their input positions.
  return WindowsNameLess(a, b);
}

}  // namespace orv
