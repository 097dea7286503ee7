// The pixel size a photo's header records, read without decoding anything and without an image
// library: for each format of the photo-format table, from the few bytes its header takes,
// following offsets where the format keeps its size away from the start (TIFF, HEIF).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/imaging/ImageHeader.h"
#include "core/platform/Result.h"

namespace orv {

// The bytes of a photo at any offset, for readers that follow offsets.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `length` bytes from `offset`: fewer at the end, none past it. The view lasts until
  // the next call.
  virtual std::string_view Read(uint64_t offset, size_t length) = 0;
};

// Bytes held in memory (tests, fuzzing, a prefix already read).
class MemoryBytes : public ByteSource {
 public:
  explicit MemoryBytes(std::string_view bytes) : bytes_(bytes) {}
  std::string_view Read(uint64_t offset, size_t length) override;

 private:
  std::string_view bytes_;
};

// The bytes of an open file, read with pread: the first block is kept, since every reader
// starts there.
class FileBytes : public ByteSource {
 public:
  explicit FileBytes(int fd) : fd_(fd) {}
  std::string_view Read(uint64_t offset, size_t length) override;

 private:
  int fd_;
  std::string first_;
  bool firstRead_ = false;
  std::string other_;
};

// The size as stored (before any orientation is applied). nullopt when the bytes are not of
// the format, end before the size, or give a side of 0.
std::optional<ImageSize> JpegHeaderSize(ByteSource& bytes);
std::optional<ImageSize> GifHeaderSize(ByteSource& bytes);
std::optional<ImageSize> PngHeaderSize(ByteSource& bytes);
std::optional<ImageSize> WebpHeaderSize(ByteSource& bytes);
std::optional<ImageSize> TiffHeaderSize(ByteSource& bytes);
// HEIC and AVIF: the extent of the primary image, turned by its rotation property.
std::optional<ImageSize> HeifHeaderSize(ByteSource& bytes);

// The brand of a HEIF file ("heic", "avif", ...), from its ftyp box; empty when it is none.
std::string HeifBrand(ByteSource& bytes);

}  // namespace orv
