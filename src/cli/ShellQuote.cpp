#include "cli/ShellQuote.h"

#include <locale.h>
#include <wctype.h>

#include <cstdint>
#include <vector>

namespace orv::cli {

namespace {

// One character of the name: its bytes and how the shell must be given it.
struct Piece {
  std::string_view bytes;
  bool bare = false;        // needs no quotes
  bool compatible = false;  // may stand inside double quotes as it is
  bool escaped = false;     // written as $'...'
};

// The next UTF-8 sequence at `at`: its length and code point, or length 0 when the bytes
// there are no valid UTF-8 (overlong forms and surrogates included).
size_t DecodeUtf8(std::string_view text, size_t at, char32_t& code) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length = 0;
  char32_t min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
    min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    min = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size())
    return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80)
      return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return length;
}

// Printable as the UTF-8 locale's character tables say, whatever locale the program runs in.
bool IsPrintable(char32_t code) {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (utf8 != static_cast<locale_t>(0))
    return iswprint_l(static_cast<wint_t>(code), utf8) != 0;
  // Without that locale: everything but the C1 controls, the line and paragraph separators and
  // the non-characters.
  return !(code <= 0x9F || code == 0x2028 || code == 0x2029 || (code >= 0xFDD0 && code <= 0xFDEF) ||
           (code & 0xFFFE) == 0xFFFE);
}

Piece AsciiPiece(std::string_view name, size_t at) {
  Piece piece{name.substr(at, 1)};
  const char c = name[at];
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
    piece.bare = piece.compatible = true;
    return piece;
  }
  const unsigned char u = static_cast<unsigned char>(c);
  if (u < 0x20 || u == 0x7F) {
    piece.escaped = true;
    return piece;
  }
  switch (c) {
    case '%':
    case '+':
    case ',':
    case '-':
    case '.':
    case '/':
    case ':':
    case '@':
    case ']':
    case '_':
    case '{':
    case '}':
      piece.bare = piece.compatible = true;
      break;
    case '#':
    case '~':
      // Special only where a word starts.
      piece.bare = at != 0;
      piece.compatible = at == 0;
      break;
    case ' ':
    case '\'':
      piece.compatible = true;
      break;
    default:  // ! " $ & ( ) * ; < = > ? [ \ ^ ` |
      break;
  }
  return piece;
}

// The ASCII bytes that AsciiPiece finds bare anywhere in a name (no byte from 0x80 on).
struct BareTable {
  bool bare[256] = {};
  constexpr BareTable() {
    for (int c = 'a'; c <= 'z'; ++c)
      bare[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c)
      bare[c] = true;
    for (int c = '0'; c <= '9'; ++c)
      bare[c] = true;
    for (unsigned char c : std::string_view("%+,-./:@]_{}"))
      bare[c] = true;
  }
};
constexpr BareTable kBare;

// Whether `name` from byte `from` on is plain ASCII that needs no quotes: most names are, and
// they need no closer look. "#" and "~" are bare after the first byte.
bool PlainBare(std::string_view name, size_t from = 0) {
  for (size_t at = from; at < name.size(); ++at) {
    const auto c = static_cast<unsigned char>(name[at]);
    if (!kBare.bare[c] && (at == 0 || (c != '#' && c != '~')))
      return false;
  }
  return true;
}

std::vector<Piece> SplitPieces(std::string_view name) {
  std::vector<Piece> pieces;
  for (size_t at = 0; at < name.size();) {
    if (static_cast<unsigned char>(name[at]) < 0x80) {
      pieces.push_back(AsciiPiece(name, at));
      ++at;
      continue;
    }
    char32_t code = 0;
    const size_t length = DecodeUtf8(name, at, code);
    if (length == 0) {
      pieces.push_back(Piece{name.substr(at, 1), false, false, true});
      ++at;
      continue;
    }
    const bool printable = IsPrintable(code);
    pieces.push_back(Piece{name.substr(at, length), printable, printable, !printable});
    at += length;
  }
  return pieces;
}

void AppendEscape(std::string& out, unsigned char c) {
  switch (c) {
    case '\a':
      out += "\\a";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\v':
      out += "\\v";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\r':
      out += "\\r";
      return;
    default:
      out += '\\';
      out += static_cast<char>('0' + (c >> 6));
      out += static_cast<char>('0' + ((c >> 3) & 7));
      out += static_cast<char>('0' + (c & 7));
  }
}

}  // namespace

bool IsPlainName(std::string_view name) {
  return !name.empty() && PlainBare(name);
}

void AppendShellQuoted(std::string& out, std::string_view name, size_t plainPrefix) {
  const size_t from = out.size();
  out.append(name);
  QuoteTail(out, from, plainPrefix);
}

void QuoteTail(std::string& out, size_t from, size_t plainPrefix) {
  const std::string_view name = std::string_view(out).substr(from);
  if (!name.empty() && plainPrefix <= name.size() && PlainBare(name, plainPrefix))
    return;
  const std::string held(name);
  out.resize(from);
  out += ShellQuote(held);
}

void AppendPathPair(std::string& out, std::string_view from, std::string_view to, PairStyle style,
                    size_t plainPrefix) {
  switch (style) {
    case PairStyle::Quoted:
      AppendShellQuoted(out, from, plainPrefix);
      out += " -> ";
      AppendShellQuoted(out, to, plainPrefix);
      out += '\n';
      break;
    case PairStyle::NulEnded:
      out.append(from).push_back('\0');
      out.append(to).push_back('\0');
      break;
    case PairStyle::None:
      break;
  }
}

std::string ShellQuote(std::string_view name) {
  if (name.empty())
    return "''";
  if (PlainBare(name))
    return std::string(name);
  const std::vector<Piece> pieces = SplitPieces(name);
  bool allBare = true, allCompatible = true, hasQuote = false;
  for (const Piece& piece : pieces) {
    allBare = allBare && piece.bare;
    allCompatible = allCompatible && piece.compatible;
    hasQuote = hasQuote || piece.bytes == "'";
  }
  if (allBare)
    return std::string(name);
  if (hasQuote && allCompatible)
    return "\"" + std::string(name) + "\"";

  std::string out = "'";
  // ls starts a name that holds a single quote and ends in an escape as though an escape were
  // still open, which adds an empty '' after the first quote (harmless to a shell). A name
  // that also starts with an escape would then lose that escape's $': there the open quote is
  // written as usual.
  bool inEscape = hasQuote && pieces.back().escaped && !pieces.front().escaped;
  for (const Piece& piece : pieces) {
    if (piece.escaped) {
      if (!inEscape)
        out += "'$'";
      inEscape = true;
      for (char c : piece.bytes)
        AppendEscape(out, static_cast<unsigned char>(c));
    } else if (piece.bytes == "'") {
      out += "'\\''";
      inEscape = false;
    } else {
      if (inEscape)
        out += "''";
      inEscape = false;
      out += piece.bytes;
    }
  }
  out += '\'';
  return out;
}

}  // namespace orv::cli
