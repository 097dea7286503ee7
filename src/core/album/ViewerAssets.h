// The album's own style sheet and script, written beside its images: the justified rows, the
// light and dark schemes, and the viewer that opens a photo large inside the page.
#pragma once

#include <string_view>

namespace orv {

std::string_view AlbumStyleSheet();
std::string_view AlbumScript();

}  // namespace orv
