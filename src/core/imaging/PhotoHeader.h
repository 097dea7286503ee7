// What a photo's header records, read without decoding anything and without an image library:
// for each format of the photo-format table, the pixel size from the few bytes its header
// takes, following offsets where the format keeps its size away from the start (TIFF, HEIF);
// and for the formats ORV makes thumbnails of, what decides the memory and time a decode takes,
// which the decode limits judge (DecodeLimits.h) before any pixel is decoded.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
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

// The bytes of an open file, read with pread (the descriptor's offset is left alone) a block at
// a time, so that a reader walking a header of many small parts, or a GIF's chain of blocks,
// costs few calls. The block is left uninitialised until read into: a rerun opens one of these
// for every output it judges. Given the file's size (from fstat), no read goes past it, so a
// file smaller than a block costs one call.
class FileBytes : public ByteSource {
 public:
  explicit FileBytes(int fd) : fd_(fd) {}
  FileBytes(int fd, uint64_t fileSize) : fd_(fd), fileSize_(fileSize) {}
  std::string_view Read(uint64_t offset, size_t length) override;

 private:
  int fd_;
  std::optional<uint64_t> fileSize_;
  std::unique_ptr<char[]> block_;
  size_t room_ = 0;
  size_t held_ = 0;
  uint64_t blockAt_ = 0;
};

enum class PhotoFormatId { Jpeg, Gif, Png, Webp, Tiff, Heic, Avif };

struct PhotoHeader {
  PhotoFormatId format = PhotoFormatId::Jpeg;
  ImageSize size;  // as stored, before any orientation is applied

  // JPEG: the components of the frame (1 grey, 3 colour, 4 CMYK) with their sampling
  // factors, and whether the decoder holds every coefficient of the image at once, as it must
  // when they come in several scans (progressive, or one scan per component).
  int components = 0;
  std::array<int, 4> samplingH{};
  std::array<int, 4> samplingV{};
  bool progressive = false;
  bool multiScan = false;

  // GIF: the screen grown to the extent of every frame, which is what the decoder draws on,
  // and the number of frames. Any other format: its size.
  ImageSize canvas;
  uint64_t frames = 0;

  // PNG: bytes a pixel takes decoded, and whether it is interlaced (decoded whole).
  int bytesPerPixel = 0;
  bool interlaced = false;
};

// The header of a photo of each format; fails, with the reason in words, for a header that is
// damaged or cut short. A JPEG's is read to its first scan; a GIF's is the block structure of
// the whole file, since its frames may lie anywhere in it. TIFF and HEIF give their size only.
// `format` is left for the caller, which knows which reader it chose.
Result<PhotoHeader> ReadJpegHeader(ByteSource& bytes);
Result<PhotoHeader> ReadGifHeader(ByteSource& bytes);
Result<PhotoHeader> ReadPngHeader(ByteSource& bytes);
Result<PhotoHeader> ReadWebpHeader(ByteSource& bytes);
Result<PhotoHeader> ReadTiffHeader(ByteSource& bytes);
Result<PhotoHeader> ReadHeifHeader(ByteSource& bytes);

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
