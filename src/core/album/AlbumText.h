// How the Album View turns names into addresses and text: the names of the files it makes, and
// names and captions written into its pages.
#pragma once

#include <string>
#include <string_view>

namespace orv {

// A name for a file or folder ORV makes from a photo's or folder's name: ASCII letters and
// digits, "-", "_" and UTF-8 letters kept; every other run of bytes (blanks, dots, % # & ? and
// the like, bytes that are not UTF-8) one "-". Never empty, never begins or ends with "-".
std::string SlugOf(std::string_view name);

// The same for a photo, whose name is also its address in a page ("#name"): one that would
// not begin with a letter begins with "img-".
std::string PhotoSlugOf(std::string_view name);

// The name without its last extension ("a.b.jpg" gives "a.b"); a name that only starts with a
// dot keeps it.
std::string_view NameWithoutExtension(std::string_view name);

// Appends `text` as HTML text or attribute value: & < > " ' as character references, control
// bytes as a blank, bytes that are not UTF-8 as U+FFFD.
void AppendHtml(std::string& out, std::string_view text);
std::string Html(std::string_view text);

// Names as a person sorts them: case folded as the listing folds it, and runs of digits by
// their value, so that "photo 2" comes before "photo 10". Ties fall back to the listing order.
bool NaturalNameLess(std::string_view a, std::string_view b);

}  // namespace orv
