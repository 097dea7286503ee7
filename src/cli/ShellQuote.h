// Names printed so that a shell reads them back unchanged, in the form `ls
// --quoting-style=shell-escape` prints in a UTF-8 locale.
#pragma once

#include <string>
#include <string_view>

namespace orv::cli {

// `name` bare when no shell would misread it (letters, digits, "%+,-./:@]_{}", "#" and "~"
// after the first byte, printable UTF-8); otherwise in quotes: double quotes for a name whose
// only trouble is a single quote or a blank, else single quotes with every control byte,
// non-printable character and byte that is not UTF-8 written as $'\ooo' (or $'\n' and the
// like). Read in any locale, the quoted form gives back the same bytes.
std::string ShellQuote(std::string_view name);
// The same appended to `out`; a name that needs no quotes goes in without a copy of its own.
void AppendShellQuoted(std::string& out, std::string_view name);

}  // namespace orv::cli
