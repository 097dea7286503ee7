// Shell helpers that need no window: the existence check and the web-path form of a path.
#pragma once

#include <string>
#include <string_view>

#include "core/platform/Messages.h"

namespace orv {

// True when the path names an existing file or directory; otherwise shows
// "<path>\ndoesn't exist!" (caption "ORV", error icon) and returns false.
bool CheckExists(Messages& messages, const std::string& path);

// Backslashes become slashes; then, when the second character is a colon, the first three
// characters (a drive prefix such as "D:/") are dropped.
std::string MakeWebPath(std::string_view path);

}  // namespace orv
