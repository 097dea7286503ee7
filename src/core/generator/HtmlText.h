// How file names are made safe in generated HTML: percent-encoding where a name becomes part of
// an address, character references where it is shown as text.
#pragma once

#include <string>
#include <string_view>

namespace orv {

// Appends the byte `c` as "%XX", in capital hexadecimal digits.
void AppendPercentEncoded(std::string& out, unsigned char c);
// Appends `name` with % # & " < > : \ | ? *, the bytes 0x01-0x1F and 0x7F, and every byte that is
// not part of a valid UTF-8 sequence percent-encoded.
void AppendAddressPart(std::string& out, std::string_view name);
// Appends `name` with " < > & written as character references and every byte that is not part
// of a valid UTF-8 sequence as U+FFFD.
void AppendTextPart(std::string& out, std::string_view name);

// Appends `text` with every "\n" written as "\r\n".
void AppendCrLf(std::string& out, std::string_view text);

// The text of a file read in text mode: "\r\n" reads as "\n"; NUL bytes add nothing.
std::string TextModeRead(std::string_view bytes);

}  // namespace orv
