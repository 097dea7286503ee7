#include "core/imaging/ImageHeader.h"

#include "core/platform/FileContent.h"
#include "core/platform/FileSystem.h"

namespace orv {

namespace {

int BigEndian16(std::string_view b, size_t at) {
  return (static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]);
}

int LittleEndian16(std::string_view b, size_t at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}

std::optional<ImageSize> JpegSize(std::string_view b) {
  size_t at = 2;
  while (at + 1 < b.size()) {
    if (static_cast<unsigned char>(b[at]) != 0xFF)
      return std::nullopt;
    const unsigned char marker = static_cast<unsigned char>(b[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    at += 2;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
      continue;  // markers without a length
    if (marker == 0xD9 || marker == 0xDA || at + 2 > b.size())
      return std::nullopt;  // the image data begins before any frame header
    const int length = BigEndian16(b, at);
    if (length < 2)
      return std::nullopt;
    const bool frameHeader =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frameHeader) {
      if (length < 7 || at + 7 > b.size())
        return std::nullopt;
      const ImageSize size{BigEndian16(b, at + 5), BigEndian16(b, at + 3)};
      if (size.width == 0 || size.height == 0)
        return std::nullopt;
      return size;
    }
    at += static_cast<size_t>(length);
  }
  return std::nullopt;
}

// Where the first scan's coded data begins, or npos.
size_t FirstScan(std::string_view b) {
  size_t at = 2;
  while (at + 3 < b.size()) {
    if (static_cast<unsigned char>(b[at]) != 0xFF)
      return std::string_view::npos;
    const unsigned char marker = static_cast<unsigned char>(b[at + 1]);
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    at += 2;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
      continue;
    if (marker == 0xD9)
      return std::string_view::npos;
    const size_t length = static_cast<size_t>(BigEndian16(b, at));
    if (length < 2)
      return std::string_view::npos;
    at += length;
    if (marker == 0xDA)
      return at <= b.size() ? at : std::string_view::npos;
  }
  return std::string_view::npos;
}

}  // namespace

bool JpegIsCutShort(std::string_view bytes) {
  const size_t scan = FirstScan(bytes);
  if (scan == std::string_view::npos)
    return false;
  // Searched from the end: in a whole file the marker is almost always the last two bytes.
  for (size_t at = bytes.size(); at >= scan + 2; --at) {
    if (static_cast<unsigned char>(bytes[at - 1]) == 0xD9 &&
        static_cast<unsigned char>(bytes[at - 2]) == 0xFF)
      return false;
  }
  return true;
}

std::optional<ImageSize> ImageSizeFromHeader(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xD8) {
    return JpegSize(bytes);
  }
  if (bytes.size() >= 10 && (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a")) {
    const ImageSize size{LittleEndian16(bytes, 6), LittleEndian16(bytes, 8)};
    if (size.width == 0 || size.height == 0)
      return std::nullopt;
    return size;
  }
  return std::nullopt;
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
