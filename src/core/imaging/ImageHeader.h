// The pixel size that a JPEG or GIF file records in its header, read from the file's first
// bytes without decoding anything: enough to tell whether a thumbnail already has the size a
// run would give it. The headers of every photo format are read in PhotoHeader.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orv {

struct ImageSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// nullopt when `bytes` do not begin a JPEG or GIF file or end before its size.
std::optional<ImageSize> ImageSizeFromHeader(std::string_view bytes);

// The same, from the first bytes of the regular file at `path`.
std::optional<ImageSize> ReadImageSize(const std::string& path);

}  // namespace orv
