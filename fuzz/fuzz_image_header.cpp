// Feeds arbitrary bytes to the photo header reader as the content of a photo, and judges the
// header by the decode limits. Whatever it reads must be a header a decode could start from,
// and the size-only reader of thumbnails must agree with it on every JPEG.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/imaging/DecodeLimits.h"
#include "core/imaging/ImageHeader.h"
#include "core/imaging/PhotoFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  orv::MemoryBytes source(bytes);
  const orv::Result<orv::PhotoHeader> header = orv::ReadPhotoHeader(source);
  if (!header) {
    if (header.reason().empty())
      std::abort();
    return 0;
  }
  const orv::PhotoHeader& h = *header;
  if (h.size.width < 0 || h.size.height < 0)
    std::abort();
  if (h.format == orv::PhotoFormatId::Jpeg) {
    if (h.size.width == 0 || h.size.height == 0 || h.components < 1 || h.components > 4)
      std::abort();
    for (int c = 0; c < h.components; ++c) {
      if (h.samplingH[c] < 1 || h.samplingH[c] > 4 || h.samplingV[c] < 1 || h.samplingV[c] > 4)
        std::abort();
    }
    if (orv::ImageSizeFromHeader(bytes) != h.size)
      std::abort();
  }
  if (h.format == orv::PhotoFormatId::Gif &&
      (h.frames == 0 || h.canvas.width < h.size.width || h.canvas.height < h.size.height ||
       h.canvas.width == 0 || h.canvas.height == 0)) {
    std::abort();
  }
  const orv::Status within = orv::CheckDecodeLimits(h, {});
  if (!within && within.reason().empty())
    std::abort();
  for (int scale : {1, 2, 4, 8}) {
    if (orv::DecodeMemory(h, scale) == 0)
      std::abort();
  }
  return 0;
}
