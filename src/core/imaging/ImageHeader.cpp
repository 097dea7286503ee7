#include "core/imaging/ImageHeader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/platform/FileContent.h"

namespace orv {

std::string_view MemoryBytes::Read(uint64_t offset, size_t length) {
  if (offset >= bytes_.size())
    return {};
  return bytes_.substr(static_cast<size_t>(offset), length);
}

std::string_view FileBytes::Read(uint64_t offset, size_t length) {
  // Large enough that a header read in small steps costs one call for every few hundred.
  constexpr size_t kBlock = size_t{64} << 10;
  if (offset < blockAt_ || offset + length > blockAt_ + block_.size()) {
    block_.resize(std::max(length, kBlock));
    size_t got = 0;
    while (got < block_.size()) {
      const ssize_t n = ::pread(fd_, block_.data() + got, block_.size() - got,
                                static_cast<off_t>(offset + got));
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        break;
      got += static_cast<size_t>(n);
    }
    block_.resize(got);
    blockAt_ = offset;
  }
  const size_t from = static_cast<size_t>(offset - blockAt_);
  return std::string_view(block_).substr(std::min(from, block_.size()), length);
}

namespace {

unsigned Byte(std::string_view b, size_t at) {
  return static_cast<unsigned char>(b[at]);
}

unsigned BigEndian16(std::string_view b, size_t at) {
  return (Byte(b, at) << 8) | Byte(b, at + 1);
}

unsigned LittleEndian16(std::string_view b, size_t at) {
  return Byte(b, at) | (Byte(b, at + 1) << 8);
}

uint32_t BigEndian32(std::string_view b, size_t at) {
  return (static_cast<uint32_t>(BigEndian16(b, at)) << 16) | BigEndian16(b, at + 2);
}

uint32_t LittleEndian24(std::string_view b, size_t at) {
  return LittleEndian16(b, at) | (static_cast<uint32_t>(Byte(b, at + 2)) << 16);
}

uint32_t LittleEndian32(std::string_view b, size_t at) {
  return LittleEndian24(b, at) | (static_cast<uint32_t>(Byte(b, at + 3)) << 24);
}

const char kCutShort[] = "the file is cut short (truncated)";

bool IsFrameMarker(unsigned marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the markers of a JPEG from its start to the first scan (with `sizeOnly`, to the frame
// header, whose component list may then be missing).
Result<PhotoHeader> ReadJpeg(ByteSource& bytes, bool sizeOnly) {
  PhotoHeader header;
  header.kind = PhotoKind::Jpeg;
  bool framed = false;
  uint64_t at = 2;
  for (;;) {
    const std::string_view m = bytes.Read(at, 4);
    if (m.size() < 2)
      return Fail(kCutShort);
    if (Byte(m, 0) != 0xFF)
      return Fail("the JPEG's header is damaged");
    const unsigned marker = Byte(m, 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    at += 2;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
      continue;  // markers without a length
    if (marker == 0xD8 || marker == 0xD9)
      return Fail("the JPEG ends before its image data");
    if (m.size() < 4)
      return Fail(kCutShort);
    const unsigned length = BigEndian16(m, 2);
    if (length < 2)
      return Fail("the JPEG's header is damaged");
    if (IsFrameMarker(marker)) {
      if (framed)
        return Fail("the JPEG has two frame headers");
      const std::string_view f = bytes.Read(at + 2, length - 2);
      if (f.size() < 5 || (f.size() < length - 2 && !sizeOnly))
        return Fail(kCutShort);
      header.size = {static_cast<int>(BigEndian16(f, 3)), static_cast<int>(BigEndian16(f, 1))};
      if (header.size.width == 0 || header.size.height == 0)
        return Fail("the JPEG gives a side of 0 pixels");
      header.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
      if (sizeOnly)
        return header;
      header.components = f.size() >= 6 ? static_cast<int>(Byte(f, 5)) : 0;
      if (header.components < 1 || header.components > 4 ||
          length != 8 + 3 * static_cast<unsigned>(header.components)) {
        return Fail("the JPEG's frame header is damaged");
      }
      for (int c = 0; c < header.components; ++c) {
        const unsigned sampling = Byte(f, 7 + 3 * static_cast<size_t>(c));
        header.samplingH[c] = static_cast<int>(sampling >> 4);
        header.samplingV[c] = static_cast<int>(sampling & 15);
        if (header.samplingH[c] < 1 || header.samplingH[c] > 4 || header.samplingV[c] < 1 ||
            header.samplingV[c] > 4) {
          return Fail("the JPEG's frame header is damaged");
        }
      }
      framed = true;
    } else if (marker == 0xDA) {
      if (!framed)
        return Fail("the JPEG's image data comes before its frame header");
      const std::string_view s = bytes.Read(at + 2, 1);
      if (s.empty())
        return Fail(kCutShort);
      const unsigned scanComponents = Byte(s, 0);
      if (scanComponents < 1 || scanComponents > 4 || length != 6 + 2 * scanComponents)
        return Fail("the JPEG's scan header is damaged");
      header.multiScan =
          header.progressive || static_cast<int>(scanComponents) < header.components;
      return header;
    }
    at += length;
  }
}

// Steps over a GIF's chain of data sub-blocks; false when the file ends inside it.
bool SkipSubBlocks(ByteSource& bytes, uint64_t& at) {
  for (;;) {
    const std::string_view n = bytes.Read(at, 1);
    if (n.empty())
      return false;
    ++at;
    if (Byte(n, 0) == 0)
      return true;
    at += Byte(n, 0);
  }
}

uint64_t ColourTableBytes(unsigned flags) {
  return (flags & 0x80) != 0 ? uint64_t{3} << ((flags & 7) + 1) : 0;
}

// The screen, then every block of the file: a decoder draws each frame where its descriptor
// puts it, on a canvas large enough for all of them. A file cut short keeps the frames
// before the cut, as decoders show them.
Result<PhotoHeader> ReadGif(ByteSource& bytes) {
  const std::string_view s = bytes.Read(0, 13);
  if (s.size() < 13)
    return Fail(kCutShort);
  PhotoHeader header;
  header.kind = PhotoKind::Gif;
  header.size = {static_cast<int>(LittleEndian16(s, 6)), static_cast<int>(LittleEndian16(s, 8))};
  header.canvas = header.size;
  uint64_t at = 13 + ColourTableBytes(Byte(s, 10));
  for (bool more = true; more;) {
    const std::string_view block = bytes.Read(at, 10);
    if (block.empty())
      break;
    switch (Byte(block, 0)) {
      case 0x21:  // extension: label, then data
        at += 2;
        more = SkipSubBlocks(bytes, at);
        break;
      case 0x2C: {  // image: where it lies, its colours, then its data
        if (block.size() < 10) {
          more = false;
          break;
        }
        const unsigned left = LittleEndian16(block, 1);
        const unsigned top = LittleEndian16(block, 3);
        const unsigned width = LittleEndian16(block, 5);
        const unsigned height = LittleEndian16(block, 7);
        if (width > 0 && height > 0) {
          header.canvas.width = std::max(header.canvas.width, static_cast<int>(left + width));
          header.canvas.height = std::max(header.canvas.height, static_cast<int>(top + height));
        }
        ++header.frames;
        at += 10 + ColourTableBytes(Byte(block, 9)) + 1;
        more = SkipSubBlocks(bytes, at);
        break;
      }
      default:  // the trailer, or a block no decoder reads on from
        more = false;
        break;
    }
  }
  if (header.frames == 0)
    return Fail("the GIF holds no image");
  if (header.canvas.width == 0 || header.canvas.height == 0)
    return Fail("the GIF gives a side of 0 pixels");
  return header;
}

Result<PhotoHeader> ReadPng(std::string_view b) {
  if (b.size() < 29)
    return Fail(kCutShort);
  if (BigEndian32(b, 8) != 13 || b.substr(12, 4) != "IHDR")
    return Fail("the PNG's header is damaged");
  const uint32_t width = BigEndian32(b, 16);
  const uint32_t height = BigEndian32(b, 20);
  const unsigned depth = Byte(b, 24);
  const unsigned type = Byte(b, 25);
  int channels = 0;
  switch (type) {
    case 0:
    case 3:
      channels = 1;
      break;
    case 2:
      channels = 3;
      break;
    case 4:
      channels = 2;
      break;
    case 6:
      channels = 4;
      break;
    default:
      return Fail("the PNG's header is damaged");
  }
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
      (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)) {
    return Fail("the PNG's header is damaged");
  }
  PhotoHeader header;
  header.kind = PhotoKind::Png;
  header.size = {static_cast<int>(width), static_cast<int>(height)};
  header.bytesPerPixel = std::max(1, channels * static_cast<int>(depth) / 8);
  header.interlaced = Byte(b, 28) != 0;
  return header;
}

Result<PhotoHeader> ReadWebp(std::string_view b) {
  if (b.size() < 30)
    return Fail(kCutShort);
  PhotoHeader header;
  header.kind = PhotoKind::Webp;
  const std::string_view chunk = b.substr(12, 4);
  if (chunk == "VP8X") {
    header.size = {static_cast<int>(LittleEndian24(b, 24) + 1),
                   static_cast<int>(LittleEndian24(b, 27) + 1)};
  } else if (chunk == "VP8L" && Byte(b, 20) == 0x2F) {
    const uint32_t bits = LittleEndian32(b, 21);
    header.size = {static_cast<int>((bits & 0x3FFF) + 1),
                   static_cast<int>(((bits >> 14) & 0x3FFF) + 1)};
  } else if (chunk == "VP8 " && b.substr(23, 3) == "\x9D\x01\x2A") {
    header.size = {static_cast<int>(LittleEndian16(b, 26) & 0x3FFF),
                   static_cast<int>(LittleEndian16(b, 28) & 0x3FFF)};
  } else {
    return Fail("the WebP's header is damaged");
  }
  if (header.size.width == 0 || header.size.height == 0)
    return Fail("the WebP gives a side of 0 pixels");
  return header;
}

bool IsGifSignature(std::string_view b) {
  return b.size() >= 6 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a");
}

}  // namespace

Result<PhotoHeader> ReadPhotoHeader(ByteSource& bytes) {
  const std::string_view b = bytes.Read(0, 30);
  if (b.size() >= 3 && b.substr(0, 3) == "\xFF\xD8\xFF")
    return ReadJpeg(bytes, false);
  if (IsGifSignature(b))
    return ReadGif(bytes);
  if (b.substr(0, 8) == "\x89PNG\r\n\x1A\n")
    return ReadPng(b);
  if (b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WEBP")
    return ReadWebp(b);
  return Fail("not a JPEG or GIF image");
}

std::optional<ImageSize> ImageSizeFromHeader(std::string_view bytes) {
  MemoryBytes source(bytes);
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xD8") {
    const Result<PhotoHeader> header = ReadJpeg(source, true);
    return header ? std::optional<ImageSize>(header->size) : std::nullopt;
  }
  if (bytes.size() >= 10 && IsGifSignature(bytes)) {
    const ImageSize size{static_cast<int>(LittleEndian16(bytes, 6)),
                         static_cast<int>(LittleEndian16(bytes, 8))};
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
