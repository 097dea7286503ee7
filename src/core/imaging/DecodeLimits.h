// The limits a photo must keep before any of it is decoded, judged from its header, and what
// decoding it takes in memory: no photo of any size or shape may take more memory or time than
// the pixels within the limit need. A photo over a limit is refused with a reason that names it.
#pragma once

#include <cstdint>
#include <string>

#include "core/imaging/PhotoHeader.h"
#include "core/platform/Result.h"

namespace orv {

// 100 megapixels: more than any camera of today, far less than a header may claim.
inline constexpr uint64_t kDefaultMaxPixels = 100'000'000;
// The most any header can claim: a JPEG or GIF side is at most 65535 pixels.
inline constexpr uint64_t kLargestMaxPixels = uint64_t{65535} * 65535;

struct DecodeLimits {
  // Pixels of the image as stored (of a GIF, the canvas its frames are drawn on).
  uint64_t maxPixels = kDefaultMaxPixels;
  // Scans of a JPEG: a camera writes 1, a progressive encoder about 10; each scan is a pass
  // over every block of the image however few bytes it has.
  int maxScans = 100;
  // Frames of a GIF: its decoder notes every frame before it draws the first.
  uint64_t maxGifFrames = 20000;
};

// The pixels a decode of the photo draws on: a GIF's canvas, any other photo's size.
uint64_t DecodedPixels(const PhotoHeader& header);

// Fails for a photo over a limit: "18000 × 18000 is over the 100-megapixel limit". The scans
// of a JPEG are counted while it is decoded (JpegDecoder.h).
Status CheckDecodeLimits(const PhotoHeader& header, const DecodeLimits& limits);

// The header of the photo in `bytes` (PhotoFormats.h), judged by the limits: fails with the
// reason in words for bytes of no known format, for a damaged header, and for a photo over a
// limit. A size over the pixel limit is refused as soon as the header gives it, whatever
// follows.
Result<PhotoHeader> ReadHeaderWithinLimits(ByteSource& bytes, const DecodeLimits& limits);
// Whether the header of the photo in `bytes` gives it more pixels than the limit allows.
bool IsOverPixelLimit(ByteSource& bytes, const DecodeLimits& limits);

// Fails when a decode of `bytes` (DecodeMemory) needs more memory than the machine has free:
// with the pixel limit raised far, a photo within it may still need more than there is, and
// the decoding libraries end the process when an allocation fails.
Status CheckDecodeMemory(uint64_t bytes);

// "100-megapixel", "12.5-megapixel": a pixel limit as messages name it.
std::string MegapixelText(uint64_t pixels);

// Bytes the decoding library holds for a JPEG decoded scaled by 1 / `scale`: every
// coefficient of the image when they come in several scans, and its row buffers.
uint64_t JpegLibraryBytes(const PhotoHeader& header, int scale);

// Bytes a decode of the photo holds at its largest, scaled by 1 / `scale` where the format
// shrinks while it decodes (JPEG): what is charged to the run's memory budget.
uint64_t DecodeMemory(const PhotoHeader& header, int scale);

}  // namespace orv
