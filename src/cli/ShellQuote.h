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
// Whether `name` is plain ASCII that needs no quotes (then ShellQuote gives it back as it is).
bool IsPlainName(std::string_view name);
// ShellQuote(name) appended to `out`. The first `plainPrefix` bytes of `name` are known to be a
// plain name (the folder of many paths, checked once), so only the rest is looked at.
void AppendShellQuoted(std::string& out, std::string_view name, size_t plainPrefix = 0);
// The same for a name that `out` holds already, from byte `from` to its end: quoted in place.
// A name that needs no quotes, most of them, stays where it is.
void QuoteTail(std::string& out, size_t from, size_t plainPrefix = 0);

// How a command prints each path it works on with the path it becomes: "FROM -> TO" with each
// quoted for the shell where it needs it, "FROM\0TO\0" for scripts (-0), or nothing (-q).
enum class PairStyle { Quoted, NulEnded, None };
// The pair's line, appended to `out`; `plainPrefix` as for AppendShellQuoted.
void AppendPathPair(std::string& out, std::string_view from, std::string_view to, PairStyle style,
                    size_t plainPrefix = 0);

}  // namespace orv::cli
