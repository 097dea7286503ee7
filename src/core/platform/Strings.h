// Byte-string helpers that follow the Windows run-time behaviour ORV was designed around:
// case-insensitive comparison, atoi, and the windows-1252 text of files written on Windows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orv {

// A byte as the case-insensitive comparisons see it: an ASCII capital as its small letter, any
// other byte as it is. One lookup, for the loops that compare many names.
struct AsciiFoldTable {
  unsigned char folded[256] = {};
  constexpr AsciiFoldTable() {
    for (int c = 0; c < 256; ++c)
      folded[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
};
inline constexpr AsciiFoldTable kAsciiFold;
inline unsigned char FoldAscii(unsigned char byte) {
  return kAsciiFold.folded[byte];
}
inline unsigned char FoldAscii(char byte) {
  return FoldAscii(static_cast<unsigned char>(byte));
}

// Case-insensitive comparison: ASCII letters fold to lower case, every other byte compares by
// its unsigned value. Returns <0, 0 or >0.
int CompareNoCase(std::string_view a, std::string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);

// The order in which Windows file systems list names: case-insensitive, ties broken by the
// raw bytes so that the order is total.
bool WindowsNameLess(std::string_view a, std::string_view b);

// C atoi: leading white space, optional sign, leading digits; saturates at the int32 limits.
int Atoi(std::string_view text);

// The length of the valid UTF-8 sequence that starts at text[at] (1 for ASCII), or 0 when the
// byte there does not start one: overlong forms, surrogates and code points beyond Unicode are
// not UTF-8.
size_t Utf8SequenceLength(std::string_view text, size_t at);
bool IsValidUtf8(std::string_view text);
std::string Windows1252ToUtf8(std::string_view text);
// Text from a file written on Windows: kept when it is valid UTF-8, else converted.
std::string TextFromStoredBytes(std::string_view bytes);

bool EndsWith(std::string_view text, std::string_view suffix);
bool StartsWith(std::string_view text, std::string_view prefix);
// Removes one trailing `c`, except that a lone "/" (the root) stays.
void RemoveOneTrailing(std::string& text, char c);
// What follows the last "/" of a path.
std::string FileNamePart(std::string_view path);

// A count with its noun in the form the count takes: "1 file", "0 files", "3 files".
std::string Counted(size_t count, std::string_view one, std::string_view many);

// Every "\n" becomes "\r\n", as a Windows text-mode stream writes it.
std::string ToCrLf(std::string_view text);

}  // namespace orv
