#include "core/imaging/PhotoHeader.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace orv {

namespace {

unsigned Byte(std::string_view b, size_t at) {
  return static_cast<unsigned char>(b[at]);
}

uint32_t Big16(std::string_view b, size_t at) {
  return (Byte(b, at) << 8) | Byte(b, at + 1);
}

uint32_t Big32(std::string_view b, size_t at) {
  return (Big16(b, at) << 16) | Big16(b, at + 2);
}

uint32_t Little16(std::string_view b, size_t at) {
  return Byte(b, at) | (Byte(b, at + 1) << 8);
}

uint32_t Little24(std::string_view b, size_t at) {
  return Little16(b, at) | (Byte(b, at + 2) << 16);
}

uint32_t Little32(std::string_view b, size_t at) {
  return Little16(b, at) | (Little16(b, at + 2) << 16);
}

std::optional<ImageSize> Sized(uint64_t width, uint64_t height) {
  // A side beyond int is no size ORV could make anything of; the decode limits refuse far less.
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
    return std::nullopt;
  return ImageSize{static_cast<int>(width), static_cast<int>(height)};
}

// The boxes of ISO base media files (HEIF, AVIF), as a reader walks them: where each begins,
// its type, and where its content and the box end.
struct Box {
  std::string_view type;
  size_t content = 0;
  size_t end = 0;
};

// The box at `at` within `b` (which ends at `limit`), or nullopt when it does not fit.
std::optional<Box> BoxAt(std::string_view b, size_t at, size_t limit) {
  if (limit > b.size() || at + 8 > limit)
    return std::nullopt;
  uint64_t size = Big32(b, at);
  size_t header = 8;
  if (size == 1) {
    if (at + 16 > limit)
      return std::nullopt;
    size = (static_cast<uint64_t>(Big32(b, at + 8)) << 32) | Big32(b, at + 12);
    header = 16;
  } else if (size == 0) {
    size = limit - at;
  }
  if (size < header || size > limit - at)
    return std::nullopt;
  return Box{b.substr(at + 4, 4), at + header, at + static_cast<size_t>(size)};
}

// The children of the box content [from, to) of type `type`, first one only.
std::optional<Box> Child(std::string_view b, size_t from, size_t to, std::string_view type) {
  // A real container holds a handful of children; a long run of tiny boxes is damage.
  for (int count = 0; count < 4096 && from < to; ++count) {
    const std::optional<Box> box = BoxAt(b, from, to);
    if (!box)
      return std::nullopt;
    if (box->type == type)
      return box;
    from = box->end;
  }
  return std::nullopt;
}

// The most of a meta box ORV reads: its item and property tables are a few kilobytes.
constexpr size_t kMostMetaBytes = size_t{1} << 20;

}  // namespace

std::string_view MemoryBytes::Read(uint64_t offset, size_t length) {
  if (offset >= bytes_.size())
    return {};
  return bytes_.substr(static_cast<size_t>(offset), length);
}

std::string_view FileBytes::Read(uint64_t offset, size_t length) {
  constexpr size_t kFirstBlock = 16 << 10;
  const auto readInto = [this](std::string& buffer, uint64_t at, size_t n) {
    buffer.resize(n);
    size_t got = 0;
    while (got < n) {
      const ssize_t r = ::pread(fd_, buffer.data() + got, n - got, static_cast<off_t>(at + got));
      if (r < 0 && errno == EINTR)
        continue;
      if (r <= 0)
        break;
      got += static_cast<size_t>(r);
    }
    buffer.resize(got);
  };
  if (!firstRead_) {
    readInto(first_, 0, kFirstBlock);
    firstRead_ = true;
  }
  if (offset + length <= first_.size() || first_.size() < kFirstBlock)
    return MemoryBytes(first_).Read(offset, length);
  readInto(other_, offset, length);
  return other_;
}

std::optional<ImageSize> JpegHeaderSize(ByteSource& source) {
  std::string_view b = source.Read(0, 2);
  if (b.size() < 2 || Byte(b, 0) != 0xFF || Byte(b, 1) != 0xD8)
    return std::nullopt;
  uint64_t at = 2;
  // Each step reads a marker and moves past its segment; a file has a few dozen.
  for (int steps = 0; steps < 100000; ++steps) {
    b = source.Read(at, 11);
    if (b.size() < 2 || Byte(b, 0) != 0xFF)
      return std::nullopt;
    const unsigned marker = Byte(b, 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA || b.size() < 4)
      return std::nullopt;  // the image data begins before any frame header
    const uint32_t length = Big16(b, 2);
    if (length < 2)
      return std::nullopt;
    const bool frameHeader =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frameHeader) {
      if (length < 7 || b.size() < 9)
        return std::nullopt;
      return Sized(Big16(b, 7), Big16(b, 5));
    }
    at += 2 + length;
  }
  return std::nullopt;
}

std::optional<ImageSize> GifHeaderSize(ByteSource& source) {
  const std::string_view b = source.Read(0, 10);
  if (b.size() < 10 || (b.substr(0, 6) != "GIF87a" && b.substr(0, 6) != "GIF89a"))
    return std::nullopt;
  return Sized(Little16(b, 6), Little16(b, 8));
}

std::optional<ImageSize> PngHeaderSize(ByteSource& source) {
  const std::string_view b = source.Read(0, 24);
  if (b.size() < 24 || b.substr(0, 8) != "\x89PNG\r\n\x1A\n" || b.substr(12, 4) != "IHDR")
    return std::nullopt;
  return Sized(Big32(b, 16), Big32(b, 20));
}

std::optional<ImageSize> WebpHeaderSize(ByteSource& source) {
  const std::string_view b = source.Read(0, 30);
  if (b.size() < 30 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WEBP")
    return std::nullopt;
  const std::string_view chunk = b.substr(12, 4);
  if (chunk == "VP8 ") {
    // A key frame's tag, its start code, then 14-bit sides.
    if (Byte(b, 23) != 0x9D || Byte(b, 24) != 0x01 || Byte(b, 25) != 0x2A)
      return std::nullopt;
    return Sized(Little16(b, 26) & 0x3FFF, Little16(b, 28) & 0x3FFF);
  }
  if (chunk == "VP8L") {
    if (Byte(b, 20) != 0x2F)
      return std::nullopt;
    const uint32_t bits = Little32(b, 21);
    return Sized((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
  }
  if (chunk == "VP8X")
    return Sized(Little24(b, 24) + 1, Little24(b, 27) + 1);
  return std::nullopt;
}

std::optional<ImageSize> TiffHeaderSize(ByteSource& source) {
  std::string_view b = source.Read(0, 8);
  if (b.size() < 8)
    return std::nullopt;
  const bool little = b.substr(0, 4) == std::string_view("II*\0", 4);
  if (!little && b.substr(0, 4) != std::string_view("MM\0*", 4))
    return std::nullopt;
  const auto u16 = [little](std::string_view s, size_t at) {
    return little ? Little16(s, at) : Big16(s, at);
  };
  const auto u32 = [little](std::string_view s, size_t at) {
    return little ? Little32(s, at) : Big32(s, at);
  };
  const uint64_t ifd = u32(b, 4);
  b = source.Read(ifd, 2);
  if (b.size() < 2)
    return std::nullopt;
  const size_t count = u16(b, 0);
  const std::string_view entries = source.Read(ifd + 2, count * 12);
  if (entries.size() < count * 12)
    return std::nullopt;
  uint64_t width = 0;
  uint64_t height = 0;
  for (size_t k = 0; k < count; ++k) {
    const size_t e = k * 12;
    const uint32_t tag = u16(entries, e);
    const uint32_t type = u16(entries, e + 2);
    if ((tag != 256 && tag != 257) || u32(entries, e + 4) != 1)
      continue;
    // A SHORT sits in the first half of the value field, a LONG fills it.
    const uint32_t value = type == 3 ? u16(entries, e + 8) : (type == 4 ? u32(entries, e + 8) : 0);
    (tag == 256 ? width : height) = value;
  }
  return Sized(width, height);
}

std::string HeifBrand(ByteSource& source) {
  const std::string_view b = source.Read(0, 12);
  if (b.size() < 12 || b.substr(4, 4) != "ftyp")
    return {};
  return std::string(b.substr(8, 4));
}

std::optional<ImageSize> HeifHeaderSize(ByteSource& source) {
  // The meta box follows the ftyp box at the top level, in every file a camera writes; a few
  // other boxes before it are passed over.
  uint64_t at = 0;
  std::string meta;
  for (int boxes = 0; boxes < 16 && meta.empty(); ++boxes) {
    const std::string_view head = source.Read(at, 16);
    if (head.size() < 8 || (boxes == 0 && head.substr(4, 4) != "ftyp"))
      return std::nullopt;
    uint64_t size = Big32(head, 0);
    if (size == 1 && head.size() >= 16)
      size = (static_cast<uint64_t>(Big32(head, 8)) << 32) | Big32(head, 12);
    if (size < 8)
      return std::nullopt;
    if (head.substr(4, 4) == "meta") {
      if (size > kMostMetaBytes)
        return std::nullopt;
      meta = std::string(source.Read(at, static_cast<size_t>(size)));
      if (meta.size() != size)
        return std::nullopt;
    }
    at += size;
  }
  if (meta.empty())
    return std::nullopt;
  const std::string_view m = meta;
  const std::optional<Box> top = BoxAt(m, 0, m.size());
  // meta is a full box: a version and flags before its children.
  if (!top || top->content + 4 > top->end)
    return std::nullopt;
  const size_t from = top->content + 4;
  const std::optional<Box> pitm = Child(m, from, top->end, "pitm");
  const std::optional<Box> iprp = Child(m, from, top->end, "iprp");
  if (!pitm || !iprp || pitm->content + 6 > pitm->end)
    return std::nullopt;
  const uint32_t primary =
      Byte(m, pitm->content) == 0 ? Big16(m, pitm->content + 4) : Big32(m, pitm->content + 4);
  const std::optional<Box> ipco = Child(m, iprp->content, iprp->end, "ipco");
  const std::optional<Box> ipma = Child(m, iprp->content, iprp->end, "ipma");
  if (!ipco || !ipma || ipma->content + 8 > ipma->end)
    return std::nullopt;
  // The properties in their order; associations name them by their place, from 1.
  std::vector<Box> properties;
  for (size_t p = ipco->content; p < ipco->end && properties.size() < 4096;) {
    const std::optional<Box> property = BoxAt(m, p, ipco->end);
    if (!property)
      return std::nullopt;
    properties.push_back(*property);
    p = property->end;
  }
  const unsigned version = Byte(m, ipma->content);
  const bool wideIndex = (Byte(m, ipma->content + 3) & 1) != 0;
  const uint32_t entries = Big32(m, ipma->content + 4);
  size_t p = ipma->content + 8;
  std::optional<ImageSize> extent;
  bool turned = false;
  for (uint32_t e = 0; e < entries; ++e) {
    const size_t idBytes = version < 1 ? 2 : 4;
    if (p + idBytes + 1 > ipma->end)
      return std::nullopt;
    const uint32_t item = version < 1 ? Big16(m, p) : Big32(m, p);
    p += idBytes;
    const unsigned associations = Byte(m, p++);
    for (unsigned a = 0; a < associations; ++a) {
      if (p + (wideIndex ? 2 : 1) > ipma->end)
        return std::nullopt;
      const uint32_t index = wideIndex ? (Big16(m, p) & 0x7FFF) : (Byte(m, p) & 0x7F);
      p += wideIndex ? 2 : 1;
      if (item != primary || index == 0 || index > properties.size())
        continue;
      const Box& property = properties[index - 1];
      if (property.type == "ispe" && property.content + 12 <= property.end) {
        extent = Sized(Big32(m, property.content + 4), Big32(m, property.content + 8));
      } else if (property.type == "irot" && property.content + 1 <= property.end) {
        turned = (Byte(m, property.content) & 1) != 0;
      }
    }
    if (item == primary)
      break;
  }
  if (extent && turned)
    std::swap(extent->width, extent->height);
  return extent;
}

}  // namespace orv
