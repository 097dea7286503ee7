#include "core/imaging/ImageHeader.h"

#include "core/imaging/PhotoHeader.h"
#include "core/platform/FileContent.h"

namespace orv {

std::optional<ImageSize> ImageSizeFromHeader(std::string_view bytes) {
  MemoryBytes source(bytes);
  const std::optional<ImageSize> jpeg = JpegHeaderSize(source);
  return jpeg ? jpeg : GifHeaderSize(source);
}

std::optional<ImageSize> ReadImageSize(const std::string& path) {
  // A thumbnail without metadata has its frame header within the first few hundred bytes.
  constexpr size_t kHeaderBytes = 4096;
  const Result<std::string> bytes = ReadFilePrefix(path, kHeaderBytes);
  if (!bytes)
    return std::nullopt;
  return ImageSizeFromHeader(*bytes);
}

}  // namespace orv
