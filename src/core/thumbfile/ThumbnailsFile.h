// Thumbnails files: a signature line, the directory line, then a file-name line and a
// description line per entry.
#pragma once

#include <string>
#include <string_view>

#include "core/generator/ImageList.h"
#include "core/platform/Desktop.h"
#include "core/platform/Messages.h"

namespace orv {

inline constexpr const char* kThumbnailsSignature = "#Thumbnails file for ORV";

// Appends the file's entries (fileName and description only) to `entries` and puts its
// directory line into `directory`. On failure (after its messages) nothing is appended.
bool ReadThumbnailsFile(Messages& messages, Desktop& desktop, const std::string& path,
                        std::string& directory, ImageEntries& entries);

// ReadThumbnailsFile of a file that holds `content`: `path` only names it in the messages and
// is what the text editor opens when the directory line is wrong.
bool ReadThumbnailsText(Messages& messages, Desktop& desktop, const std::string& path,
                        std::string_view content, std::string& directory, ImageEntries& entries);

// Writes the whole file and reports the result in a message box; true when it was written.
bool WriteThumbnailsFile(Messages& messages, const std::string& path, const std::string& directory,
                         const ImageEntries& entries);
// What WriteThumbnailsFile writes: CR LF line ends, a line break inside a value as a blank.
std::string ThumbnailsText(const std::string& directory, const ImageEntries& entries);

}  // namespace orv
