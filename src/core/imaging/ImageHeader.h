// What a photo's header says about it, read without decoding anything and without an image
// library: its kind, its pixel size, and what decides the memory and time a decode takes (a
// JPEG's components, their sampling and whether its coefficients come in several scans; a
// GIF's screen, the extent of its frames and their number). The limits a photo must keep
// before it is decoded are judged from this (DecodeLimits.h). Also the pixel size alone, from
// a file's first bytes, which tells whether a thumbnail already has the size a run gives.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/Result.h"

namespace orv {

struct ImageSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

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

// The bytes of an open file, read with pread (the descriptor's offset is left alone) in
// blocks, so that walking a header of many small parts costs few calls.
class FileBytes : public ByteSource {
 public:
  explicit FileBytes(int fd) : fd_(fd) {}
  std::string_view Read(uint64_t offset, size_t length) override;

 private:
  int fd_;
  std::string block_;
  uint64_t blockAt_ = 0;
};

enum class PhotoKind { Jpeg, Gif, Png, Webp };

struct PhotoHeader {
  PhotoKind kind = PhotoKind::Jpeg;
  ImageSize size;  // as stored, before any orientation is applied

  // JPEG: the components of the frame (1 grey, 3 colour, 4 CMYK) with their sampling
  // factors, and whether the decoder must hold every coefficient of the image at once: so it
  // must when they come in several scans (progressive, or one scan per component).
  int components = 0;
  std::array<int, 4> samplingH{};
  std::array<int, 4> samplingV{};
  bool progressive = false;
  bool multiScan = false;

  // GIF: the screen grown to the extent of every frame, which is what the decoder draws on,
  // and the number of frames.
  ImageSize canvas;
  uint64_t frames = 0;

  // PNG: bytes a pixel takes decoded, and whether it is interlaced (decoded whole).
  int bytesPerPixel = 0;
  bool interlaced = false;
};

// Reads the header of the JPEG, GIF, PNG or WebP photo in `bytes` (for a GIF, the block
// structure of the whole file, whose frames may lie anywhere in it). Fails, with the reason
// in words, for any other content and for a header that is damaged or cut short.
Result<PhotoHeader> ReadPhotoHeader(ByteSource& bytes);

// The size a JPEG or GIF file records in its first bytes; nullopt when `bytes` do not begin
// one or end before its size.
std::optional<ImageSize> ImageSizeFromHeader(std::string_view bytes);

// The same, from the first bytes of the regular file at `path`.
std::optional<ImageSize> ReadImageSize(const std::string& path);

}  // namespace orv
