#include "core/imaging/DecodeLimits.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

#include "core/imaging/PhotoFormats.h"
#include "core/platform/FileContent.h"

namespace orv {

namespace {

uint64_t Pixels(ImageSize size) {
  return static_cast<uint64_t>(size.width) * static_cast<uint64_t>(size.height);
}

uint64_t CeilDiv(uint64_t a, uint64_t b) {
  return (a + b - 1) / b;
}

}  // namespace

uint64_t DecodedPixels(const PhotoHeader& header) {
  return Pixels(header.format == PhotoFormatId::Gif ? header.canvas : header.size);
}

std::string MegapixelText(uint64_t pixels) {
  std::string text = fmt::format("{:.6f}", static_cast<double>(pixels) / 1e6);
  while (text.back() == '0')
    text.pop_back();
  if (text.back() == '.')
    text.pop_back();
  return text + "-megapixel";
}

Status CheckDecodeLimits(const PhotoHeader& header, const DecodeLimits& limits) {
  if (DecodedPixels(header) > limits.maxPixels) {
    const ImageSize size = header.format == PhotoFormatId::Gif ? header.canvas : header.size;
    return Fail(fmt::format("{} × {} is over the {} limit", size.width, size.height,
                            MegapixelText(limits.maxPixels)));
  }
  if (header.format == PhotoFormatId::Gif && header.frames > limits.maxGifFrames)
    return Fail(
        fmt::format("its {} frames are over the limit of {}", header.frames, limits.maxGifFrames));
  return Ok();
}

Result<PhotoHeader> ReadHeaderWithinLimits(ByteSource& bytes, const DecodeLimits& limits) {
  const PhotoFormat* format = FormatOfBytes(bytes);
  if (format == nullptr)
    return Fail("not a photo of a known format (" + PhotoFormatList() + ")");
  if (const std::optional<ImageSize> size = format->headerSize(bytes);
      size && Pixels(*size) > limits.maxPixels) {
    return Fail(fmt::format("{} × {} is over the {} limit", size->width, size->height,
                            MegapixelText(limits.maxPixels)));
  }
  Result<PhotoHeader> header = ReadPhotoHeader(bytes);
  if (!header)
    return header;
  if (Status within = CheckDecodeLimits(*header, limits); !within)
    return std::move(within).failure();
  return header;
}

bool IsOverPixelLimit(ByteSource& bytes, const DecodeLimits& limits) {
  const std::optional<ImageSize> size = HeaderSize(bytes);
  if (size && Pixels(*size) > limits.maxPixels)
    return true;
  const Result<PhotoHeader> header = ReadPhotoHeader(bytes);
  return header && DecodedPixels(*header) > limits.maxPixels;
}

namespace {

// The memory the system could give without swapping (MemAvailable), or 0 when unknown.
uint64_t AvailableMemory() {
  const Result<std::string> info = ReadFilePrefix("/proc/meminfo", 4096);
  if (!info)
    return 0;
  const size_t at = info->find("MemAvailable:");
  if (at == std::string::npos)
    return 0;
  return std::strtoull(info->c_str() + at + 13, nullptr, 10) * 1024;
}

std::string Gigabytes(uint64_t bytes) {
  return fmt::format("{:.1f} GB", static_cast<double>(bytes) / 1e9);
}

}  // namespace

Status CheckDecodeMemory(uint64_t bytes) {
  // Below this any machine that runs ORV has room, and nothing is looked up.
  constexpr uint64_t kAlwaysFits = uint64_t{256} << 20;
  if (bytes <= kAlwaysFits)
    return Ok();
  const uint64_t available = AvailableMemory();
  if (available == 0 || bytes <= available)
    return Ok();
  return Fail("decoding it takes " + Gigabytes(bytes) + " of memory, more than the " +
              Gigabytes(available) + " free");
}

uint64_t JpegLibraryBytes(const PhotoHeader& header, int scale) {
  int maxH = 1;
  int maxV = 1;
  for (int c = 0; c < header.components; ++c) {
    maxH = std::max(maxH, header.samplingH[c]);
    maxV = std::max(maxV, header.samplingV[c]);
  }
  const uint64_t width = static_cast<uint64_t>(header.size.width);
  const uint64_t height = static_cast<uint64_t>(header.size.height);
  // Tables, the input buffer and the like.
  uint64_t bytes = uint64_t{1} << 20;
  for (int c = 0; c < header.components; ++c) {
    const uint64_t h = static_cast<uint64_t>(header.samplingH[c]);
    const uint64_t v = static_cast<uint64_t>(header.samplingV[c]);
    // Blocks of 8 x 8 coefficients of 2 bytes, in whole rows and columns of blocks as one
    // unit of the interleaved image holds them.
    const uint64_t columns = CeilDiv(CeilDiv(width * h, maxH * 8), h) * h;
    const uint64_t rows = CeilDiv(CeilDiv(height * v, maxV * 8), v) * v;
    if (header.multiScan)
      bytes += columns * rows * 128;
    // A few rows of blocks of samples for decoding, upsampling and the colour conversion.
    bytes += columns * 8 * v * 8 * 4 / static_cast<uint64_t>(scale);
  }
  return bytes;
}

uint64_t DecodeMemory(const PhotoHeader& header, int scale) {
  const uint64_t pixels = DecodedPixels(header);
  switch (header.format) {
    case PhotoFormatId::Jpeg: {
      // The scaled image is kept whole for the resize: grey, RGB or CMYK.
      const uint64_t bands = header.components == 1 ? 1 : header.components == 4 ? 4 : 3;
      const uint64_t s = static_cast<uint64_t>(scale);
      return JpegLibraryBytes(header, scale) +
             CeilDiv(static_cast<uint64_t>(header.size.width), s) *
                 CeilDiv(static_cast<uint64_t>(header.size.height), s) * bands;
    }
    case PhotoFormatId::Gif:
      // The canvas at four bytes a pixel, and about half as much again while a frame is drawn
      // onto it (as measured).
      return pixels * 6;
    case PhotoFormatId::Png: {
      const uint64_t row =
          static_cast<uint64_t>(header.size.width) * static_cast<uint64_t>(header.bytesPerPixel);
      // An interlaced image is decoded whole; any other streams through a band of rows.
      return header.interlaced ? pixels * static_cast<uint64_t>(header.bytesPerPixel) + row * 2
                               : row * 1024 + (uint64_t{16} << 20);
    }
    case PhotoFormatId::Webp:
      // Lossless WebP is decoded whole, whatever the shrink.
      return pixels * 4;
    case PhotoFormatId::Tiff:
    case PhotoFormatId::Heic:
    case PhotoFormatId::Avif:
      break;
  }
  return pixels * FormatInfo(header.format).decodeBytesPerPixel;
}

}  // namespace orv
