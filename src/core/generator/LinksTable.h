// The table of links made from a links file: pairs of lines, the link text and then its
// address. A pure function of the file's bytes, so that it can be tested and fuzzed alone.
#pragma once

#include <string>
#include <string_view>

#include "core/settings/Settings.h"

namespace orv {

// Appends the table for the links file whose raw bytes are `fileBytes` (CR LF or LF line ends).
void AppendLinksTable(std::string& page, std::string_view fileBytes,
                      const LinksScriptsSettings& links, const std::string& headerFontFace);

}  // namespace orv
