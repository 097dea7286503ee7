// Feeds small JPEGs to the scaled decoder, read from a file as a photo is: each is decoded
// within the limits a run sets, or refused with a reason. The header reader goes first, as in
// a run, and photos of more than a few megapixels are left out to keep each input quick.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/imaging/DecodeLimits.h"
#include "core/imaging/ImageHeader.h"
#include "core/imaging/JpegDecoder.h"
#include "core/imaging/PhotoFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int fd = ::memfd_create("photo", MFD_CLOEXEC);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  orv::MemoryBytes source(bytes);
  const orv::Result<orv::PhotoHeader> header = orv::ReadPhotoHeader(source);
  if (!header || header->format != orv::PhotoFormatId::Jpeg ||
      orv::DecodedPixels(*header) > 4'000'000)
    return 0;
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
    std::abort();
  const int scale = 1 << (size % 4);
  const orv::JpegDecodeLimits limits{100, orv::JpegLibraryBytes(*header, scale)};
  const orv::Result<orv::ScaledJpeg> decoded = orv::DecodeScaledJpeg(fd, scale, limits);
  if (!decoded) {
    if (decoded.reason().empty())
      std::abort();
    return 0;
  }
  const orv::ScaledJpeg& out = *decoded;
  if (out.width < 1 || out.height < 1 || out.width > header->size.width ||
      out.height > header->size.height || (out.bands != 1 && out.bands != 3 && out.bands != 4) ||
      out.bytes != static_cast<size_t>(out.width) * out.height * out.bands) {
    std::abort();
  }
  return 0;
}
