/*
 * Reads the size of a photo, and for some formats what its decode will cost, from header bytes
 * without decoding pixels. The readers ask a ByteSource for bytes at absolute offsets; MemoryBytes
 * answers from memory and FileBytes from a block it refills with pread. A view shorter than asked
 * for means the data ended, so readers test its length before using the byte helpers, which check
 * nothing. A view from FileBytes holds only until the next Read, so anything needed later is
 * copied first. For JPEG, PNG and WebP the size comes from the full header parse; for TIFF and
 * HEIF the header is built from the size.
 */
#include "core/imaging/PhotoHeader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace orv {

namespace {

// The caller must have checked that `at` lies inside `b`. The cast keeps bytes from 0x80 up
// positive where char is signed.
unsigned Byte(std::string_view b, size_t at) {
  return static_cast<unsigned char>(b[at]);
}

uint32_t Big16(std::string_view b, size_t at) {
  // The first byte is the high one: 01 02 gives 258.
  return (Byte(b, at) << 8) | Byte(b, at + 1);
}

uint32_t Big32(std::string_view b, size_t at) {
  return (Big16(b, at) << 16) | Big16(b, at + 2);
}

uint32_t Little16(std::string_view b, size_t at) {
  // The first byte is the low one: 10 27 in hex gives 0x2710, which is 10000.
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
  // The test above keeps both casts in range, so a caller gets two positive sides or nothing.
  return ImageSize{static_cast<int>(width), static_cast<int>(height)};
}

// The boxes of ISO base media files (HEIF, AVIF), as a reader walks them: where each begins,
// its type, and where its content and the box end.
struct Box {
  // A view into the buffer being walked, so a Box must not outlive that buffer.
  std::string_view type;
  // Both offsets count from the start of the whole buffer, not of the parent box, so they can be
  // passed straight on to Child or BoxAt.
  size_t content = 0;
  size_t end = 0;
};

// The box at `at` within `b` (which ends at `limit`), or nullopt when it does not fit.
std::optional<Box> BoxAt(std::string_view b, size_t at, size_t limit) {
  if (limit > b.size() || at + 8 > limit)
    return std::nullopt;
  // The size counts the header too. A size of 24 at offset 100 gives content from 108 and an end
  // of 124.
  uint64_t size = Big32(b, at);
  size_t header = 8;
  if (size == 1) {
    if (at + 16 > limit)
      return std::nullopt;
    size = (static_cast<uint64_t>(Big32(b, at + 8)) << 32) | Big32(b, at + 12);
    header = 16;
  } else if (size == 0) {
    // A size of 0 means the box runs to the end of what encloses it.
    size = limit - at;
  }
  // Refusing sizes below the header's also ensures that a walk from box to box moves on by at
  // least 8 bytes.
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
    // Siblings lie back to back, so the end of one box is the start of the next.
    from = box->end;
  }
  return std::nullopt;
}

// The most of a meta box ORV reads: its item and property tables are a few kilobytes.
constexpr size_t kMostMetaBytes = size_t{1} << 20;

const char kCutShort[] = "the file is cut short (truncated)";

bool IsFrameMarker(unsigned marker) {
  // The range C0 to CF holds the frame headers, except for C4 (Huffman tables), C8 (reserved) and
  // CC (arithmetic conditioning).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the markers of a JPEG from its start to the first scan (with `sizeOnly`, to the frame
// header, whose component list may then be missing).
Result<PhotoHeader> ReadJpeg(ByteSource& bytes, bool sizeOnly) {
  const std::string_view start = bytes.Read(0, 2);
  if (start.size() < 2 || Byte(start, 0) != 0xFF || Byte(start, 1) != 0xD8)
    return Fail("not a JPEG image");
  PhotoHeader header;
  header.format = PhotoFormatId::Jpeg;
  bool framed = false;
  uint64_t at = 2;
  for (;;) {
    // Four bytes cover a marker and its length. Two are enough for now, as some markers carry no
    // length.
    const std::string_view m = bytes.Read(at, 4);
    if (m.size() < 2)
      return Fail(kCutShort);
    if (Byte(m, 0) != 0xFF)
      return Fail("the JPEG's header is damaged");
    const unsigned marker = Byte(m, 1);
    if (marker == 0xFF) {  // fill byte
      // Moves on by one byte only, since the second FF may itself begin the real marker.
      ++at;
      continue;
    }
    // From here `at` points to the length field, which the segment's length includes; that is why
    // adding `length` below lands on the next marker.
    at += 2;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
      continue;  // markers without a length
    if (marker == 0xD8 || marker == 0xD9)
      return Fail("the JPEG ends before its image data");
    if (m.size() < 4)
      return Fail(kCutShort);
    const unsigned length = Big16(m, 2);
    if (length < 2)
      return Fail("the JPEG's header is damaged");
    if (IsFrameMarker(marker)) {
      if (framed)
        return Fail("the JPEG has two frame headers");
      const std::string_view f = bytes.Read(at + 2, length - 2);
      // Five bytes reach to the end of the width. With `sizeOnly` that is enough, so a file cut
      // within the component list still gives its size.
      if (f.size() < 5 || (f.size() < length - 2 && !sizeOnly))
        return Fail(kCutShort);
      // After one byte of precision the frame header gives the height first, then the width.
      header.size = {static_cast<int>(Big16(f, 3)), static_cast<int>(Big16(f, 1))};
      if (header.size.width == 0 || header.size.height == 0)
        return Fail("the JPEG gives a side of 0 pixels");
      header.canvas = header.size;
      // C2, C6, CA and CE are the progressive variants among the frame markers.
      header.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
      if (sizeOnly)
        return header;
      header.components = f.size() >= 6 ? static_cast<int>(Byte(f, 5)) : 0;
      // The length is 8 fixed bytes and 3 per component, so 17 for three components. This also
      // proves that the sampling bytes read below lie within `f`.
      if (header.components < 1 || header.components > 4 ||
          length != 8 + 3 * static_cast<unsigned>(header.components)) {
        return Fail("the JPEG's frame header is damaged");
      }
      for (int c = 0; c < header.components; ++c) {
        // The second byte of each component holds the horizontal factor in its high half and the
        // vertical one in its low half: 0x21 is 2 by 1.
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
      const std::string_view scan = bytes.Read(at + 2, 1);
      if (scan.empty())
        return Fail(kCutShort);
      const unsigned scanComponents = Byte(scan, 0);
      // 2 bytes of length, 1 of count, 2 per component and 3 closing ones: 12 for three
      // components.
      if (scanComponents < 1 || scanComponents > 4 || length != 6 + 2 * scanComponents)
        return Fail("the JPEG's scan header is damaged");
      // A first scan with fewer components than the frame means the others come in later scans.
      header.multiScan = header.progressive || static_cast<int>(scanComponents) < header.components;
      return header;
    }
    at += length;
  }
}

// Steps over a GIF's chain of data sub-blocks; false when the file ends inside it.
bool SkipSubBlocks(ByteSource& bytes, uint64_t& at) {
  for (;;) {
    // Each sub-block is a length byte and that many bytes of data; a length of 0 ends the chain.
    // Data that is cut off shows at the next read, which finds no length byte.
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
  // The top bit says whether a table is there, and the low three bits n stand for 2^(n+1) colours
  // of 3 bytes. Flags of 0x87 give 768 bytes, 0x80 gives 6.
  return (flags & 0x80) != 0 ? uint64_t{3} << ((flags & 7) + 1) : 0;
}

// Leaves the format and the cost fields at their defaults, for the caller to fill in.
PhotoHeader SizeOnly(ImageSize size) {
  PhotoHeader header;
  header.size = size;
  header.canvas = size;
  return header;
}

}  // namespace

std::string_view MemoryBytes::Read(uint64_t offset, size_t length) {
  // Tested before the cast and the substr: a 64-bit offset could be cut down by the cast, and
  // substr throws for a start past the end.
  if (offset >= bytes_.size())
    return {};
  return bytes_.substr(static_cast<size_t>(offset), length);
}

// Answers from the held block when it covers the whole range, else refills the block starting at
// `offset`. The view returned points into that block, so a later call may overwrite or free what
// it shows.
std::string_view FileBytes::Read(uint64_t offset, size_t length) {
  // Large enough that a header read in small steps costs one call for every few hundred.
  constexpr size_t kBlock = size_t{64} << 10;
  if (offset < blockAt_ || offset + length > blockAt_ + held_) {
    size_t want = std::max(length, kBlock);
    // With a known file size nothing past the end is asked for. The inner min keeps the
    // subtraction from wrapping when `offset` is already beyond the end; `want` is then 0.
    if (fileSize_)
      want =
          static_cast<size_t>(std::min<uint64_t>(want, *fileSize_ - std::min(offset, *fileSize_)));
    // The buffer only grows. Its old bytes need no copying, as the refill starts from scratch.
    if (want > room_) {
      block_.reset(new char[want]);
      room_ = want;
    }
    size_t got = 0;
    // pread may deliver less than asked, so it is repeated until the block is full or the file
    // ends. An interrupted call is tried again.
    while (got < want) {
      const ssize_t n =
          ::pread(fd_, block_.get() + got, want - got, static_cast<off_t>(offset + got));
      if (n < 0 && errno == EINTR)
        continue;
      // A read error is treated like the end of the file: the caller sees a short view.
      if (n <= 0)
        break;
      got += static_cast<size_t>(n);
    }
    held_ = got;
    blockAt_ = offset;
  }
  const std::string_view held(block_.get(), held_);
  const size_t from = static_cast<size_t>(offset - blockAt_);
  // The start is clamped because substr throws beyond the end, so an offset with no data behind it
  // gives an empty view.
  return held.substr(std::min(from, held_), length);
}

std::optional<ImageSize> JpegHeaderSize(ByteSource& source) {
  const Result<PhotoHeader> header = ReadJpeg(source, true);
  return header ? std::optional<ImageSize>(header->size) : std::nullopt;
}

std::optional<ImageSize> GifHeaderSize(ByteSource& source) {
  const std::string_view b = source.Read(0, 10);
  if (b.size() < 10 || (b.substr(0, 6) != "GIF87a" && b.substr(0, 6) != "GIF89a"))
    return std::nullopt;
  // This is the logical screen alone. ReadGifHeader also walks the frames, which may reach beyond
  // it and enlarge the canvas.
  return Sized(Little16(b, 6), Little16(b, 8));
}

std::optional<ImageSize> PngHeaderSize(ByteSource& source) {
  const Result<PhotoHeader> header = ReadPngHeader(source);
  return header ? std::optional<ImageSize>(header->size) : std::nullopt;
}

std::optional<ImageSize> WebpHeaderSize(ByteSource& source) {
  const Result<PhotoHeader> header = ReadWebpHeader(source);
  return header ? std::optional<ImageSize>(header->size) : std::nullopt;
}

std::optional<ImageSize> TiffHeaderSize(ByteSource& source) {
  std::string_view b = source.Read(0, 8);
  if (b.size() < 8)
    return std::nullopt;
  // "II" marks little-endian numbers and "MM" big-endian ones. The two lambdas below carry that
  // choice through the rest of the read.
  const bool little = b.substr(0, 4) == std::string_view("II*\0", 4);
  if (!little && b.substr(0, 4) != std::string_view("MM\0*", 4))
    return std::nullopt;
  const auto u16 = [little](std::string_view s, size_t at) {
    return little ? Little16(s, at) : Big16(s, at);
  };
  const auto u32 = [little](std::string_view s, size_t at) {
    return little ? Little32(s, at) : Big32(s, at);
  };
  // Bytes 4 to 7 give the offset of the first directory: a 2-byte count, then entries of 12 bytes.
  // Later directories are not looked at.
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
    // Tags 256 and 257 are the width and the height. Each must hold exactly one value, as only
    // then does the value field contain it directly.
    if ((tag != 256 && tag != 257) || u32(entries, e + 4) != 1)
      continue;
    // A SHORT sits in the first half of the value field, a LONG fills it.
    const uint32_t value = type == 3 ? u16(entries, e + 8) : (type == 4 ? u32(entries, e + 8) : 0);
    (tag == 256 ? width : height) = value;
  }
  // A side whose tag was missing or of another type is still 0, which Sized refuses.
  return Sized(width, height);
}

std::string HeifBrand(ByteSource& source) {
  const std::string_view b = source.Read(0, 12);
  if (b.size() < 12 || b.substr(4, 4) != "ftyp")
    return {};
  // Copied to a string because the view would not survive the next Read.
  return std::string(b.substr(8, 4));
}

// Copies the meta box, then follows it in steps: pitm names the primary item, ipco lists the
// properties, and ipma says which of them belong to that item. Its ispe gives the size and its
// irot the rotation.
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
    // Catches a size of 0, and a size of 1 whose 64-bit length was cut off, along with sizes too
    // small for a header. Without it the walk could stand still.
    if (size < 8)
      return std::nullopt;
    if (head.substr(4, 4) == "meta") {
      if (size > kMostMetaBytes)
        return std::nullopt;
      // An owned copy, since Boxes and views into it are used until the end of the function. The
      // size limit above bounds this allocation.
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
  // The primary item's number: 2 bytes after the version and flags, 4 from version 1 on.
  if (!pitm || !iprp || pitm->content + 6 > pitm->end)
    return std::nullopt;
  // The first content byte is the version, and any version but 0 has the wide item number.
  const bool wideItem = Byte(m, pitm->content) != 0;
  if (wideItem && pitm->content + 8 > pitm->end)
    return std::nullopt;
  const uint32_t primary = wideItem ? Big32(m, pitm->content + 4) : Big16(m, pitm->content + 4);
  // Unlike meta, iprp has no version and flags, so its children start right at its content.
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
    // Kinds that are not used here are kept too, because dropping one would shift the numbers of
    // those after it.
    properties.push_back(*property);
    p = property->end;
  }
  const unsigned version = Byte(m, ipma->content);
  // The lowest flag bit chooses between 2-byte and 1-byte associations.
  const bool wideIndex = (Byte(m, ipma->content + 3) & 1) != 0;
  const uint32_t entries = Big32(m, ipma->content + 4);
  size_t p = ipma->content + 8;
  std::optional<ImageSize> extent;
  bool turned = false;
  for (uint32_t e = 0; e < entries; ++e) {
    const size_t idBytes = version < 1 ? 2 : 4;
    // Checked for each entry, so an entry count larger than the box can hold ends here rather than
    // in a read past the box.
    if (p + idBytes + 1 > ipma->end)
      return std::nullopt;
    const uint32_t item = version < 1 ? Big16(m, p) : Big32(m, p);
    p += idBytes;
    const unsigned associations = Byte(m, p++);
    for (unsigned a = 0; a < associations; ++a) {
      if (p + (wideIndex ? 2 : 1) > ipma->end)
        return std::nullopt;
      // The top bit is a flag (the property is essential), not part of the number: 0x83 means
      // property 3.
      const uint32_t index = wideIndex ? (Big16(m, p) & 0x7FFF) : (Byte(m, p) & 0x7F);
      p += wideIndex ? 2 : 1;
      // Associations of other items are still stepped over byte by byte, as the next entry begins
      // right after them. Index 0 means no property.
      if (item != primary || index == 0 || index > properties.size())
        continue;
      const Box& property = properties[index - 1];
      if (property.type == "ispe" && property.content + 12 <= property.end) {
        // The sides follow 4 bytes of version and flags.
        extent = Sized(Big32(m, property.content + 4), Big32(m, property.content + 8));
      } else if (property.type == "irot" && property.content + 1 <= property.end) {
        // The low two bits count quarter turns. Only an odd count swaps the sides, so the lowest
        // bit is enough: 4032x3024 with one turn becomes 3024x4032, and with two stays as it is.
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

Result<PhotoHeader> ReadJpegHeader(ByteSource& bytes) {
  return ReadJpeg(bytes, false);
}

// The screen, then every block of the file: a decoder draws each frame where its descriptor
// puts it, on a canvas large enough for all of them. A file cut short keeps the frames
// before the cut, as decoders show them.
Result<PhotoHeader> ReadGifHeader(ByteSource& bytes) {
  const std::string_view s = bytes.Read(0, 13);
  // The signature is tested before the full length, so a short file of another kind is reported as
  // not a GIF rather than as cut short.
  if (s.size() < 6 || (s.substr(0, 6) != "GIF87a" && s.substr(0, 6) != "GIF89a"))
    return Fail("not a GIF image");
  if (s.size() < 13)
    return Fail(kCutShort);
  PhotoHeader header;
  header.format = PhotoFormatId::Gif;
  header.size = {static_cast<int>(Little16(s, 6)), static_cast<int>(Little16(s, 8))};
  header.canvas = header.size;
  // The signature and the screen descriptor take 13 bytes; the global colour table, if there is
  // one, comes next.
  uint64_t at = 13 + ColourTableBytes(Byte(s, 10));
  for (bool more = true; more;) {
    const std::string_view block = bytes.Read(at, 10);
    if (block.empty())
      break;
    switch (Byte(block, 0)) {
      case 0x21:  // extension: label, then data
        // Past the introducer and the label, to the first sub-block.
        at += 2;
        more = SkipSubBlocks(bytes, at);
        break;
      case 0x2C: {  // image: where it lies, its colours, then its data
        if (block.size() < 10) {
          more = false;
          break;
        }
        const unsigned left = Little16(block, 1);
        const unsigned top = Little16(block, 3);
        const unsigned width = Little16(block, 5);
        const unsigned height = Little16(block, 7);
        if (width > 0 && height > 0) {
          // A screen 100 wide with a frame 50 wide at left 80 needs a canvas of 130. Frames
          // without area do not widen it.
          header.canvas.width = std::max(header.canvas.width, static_cast<int>(left + width));
          header.canvas.height = std::max(header.canvas.height, static_cast<int>(top + height));
        }
        // Counted before its data is followed, so a frame cut off in the middle of its data still
        // counts.
        ++header.frames;
        // The descriptor's 10 bytes, the frame's own colour table and the one byte of LZW code
        // size that precedes the data.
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

Result<PhotoHeader> ReadPngHeader(ByteSource& bytes) {
  // The 8-byte signature, the first chunk's length and type, and the 13 bytes of IHDR make 29.
  const std::string_view b = bytes.Read(0, 29);
  if (b.substr(0, 8) != "\x89PNG\r\n\x1A\n")
    return Fail("not a PNG image");
  if (b.size() < 29)
    return Fail(kCutShort);
  if (Big32(b, 8) != 13 || b.substr(12, 4) != "IHDR")
    return Fail("the PNG's header is damaged");
  const unsigned depth = Byte(b, 24);
  int channels = 0;
  // Samples per pixel by colour type: grey and palette have 1, RGB 3, grey with alpha 2, RGB with
  // alpha 4.
  switch (Byte(b, 25)) {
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
  const std::optional<ImageSize> size = Sized(Big32(b, 16), Big32(b, 20));
  if (!size || (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16))
    return Fail("the PNG's header is damaged");
  PhotoHeader header = SizeOnly(*size);
  header.format = PhotoFormatId::Png;
  // RGB with alpha at 16 bits gives 8 bytes. Depths under 8 can divide down to 0 and are raised to
  // 1.
  header.bytesPerPixel = std::max(1, channels * static_cast<int>(depth) / 8);
  header.interlaced = Byte(b, 28) != 0;
  return header;
}

Result<PhotoHeader> ReadWebpHeader(ByteSource& bytes) {
  // Thirty bytes reach to the end of the size fields in all three kinds of first chunk.
  const std::string_view b = bytes.Read(0, 30);
  if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WEBP")
    return Fail("not a WebP image");
  if (b.size() < 30)
    return Fail(kCutShort);
  const std::string_view chunk = b.substr(12, 4);
  std::optional<ImageSize> size;
  if (chunk == "VP8 ") {
    // A key frame's tag, its start code, then 14-bit sides.
    if (Byte(b, 23) == 0x9D && Byte(b, 24) == 0x01 && Byte(b, 25) == 0x2A)
      size = Sized(Little16(b, 26) & 0x3FFF, Little16(b, 28) & 0x3FFF);
  } else if (chunk == "VP8L") {
    if (Byte(b, 20) == 0x2F) {
      const uint32_t bits = Little32(b, 21);
      // Both sides are stored less one in 14 bits each, the width in the lowest: a stored 799
      // means 800.
      size = Sized((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
    }
  } else if (chunk == "VP8X") {
    // The extended header gives the canvas, also less one, in 24 bits a side.
    size = Sized(Little24(b, 24) + 1, Little24(b, 27) + 1);
  }
  if (!size)
    return Fail("the WebP's header is damaged");
  PhotoHeader header = SizeOnly(*size);
  header.format = PhotoFormatId::Webp;
  return header;
}

Result<PhotoHeader> ReadTiffHeader(ByteSource& bytes) {
  const std::optional<ImageSize> size = TiffHeaderSize(bytes);
  if (!size)
    return Fail("the TIFF's header is damaged");
  // The format is not set here; ReadPhotoHeader fills it in from the table row.
  return SizeOnly(*size);
}

Result<PhotoHeader> ReadHeifHeader(ByteSource& bytes) {
  const std::optional<ImageSize> size = HeifHeaderSize(bytes);
  if (!size)
    return Fail("the HEIF's header is damaged");
  return SizeOnly(*size);
}

}  // namespace orv
