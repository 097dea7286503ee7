// What ORV asks of the code that decodes and encodes images, the one place that calls libvips
// and libjpeg. That code lives in a module of its own (orv-imaging.so, see ImagingModule.h),
// loaded the first time a photo must be read, so that no other command loads an image library.
// The module hands out one ImagingCodec through the entry point below.
#pragma once

#include <optional>
#include <string>

#include "core/imaging/ImageHeader.h"

namespace orv {

enum class ThumbnailFormat { Jpeg, Gif };

struct ThumbnailBytes {
  std::string bytes;   // the encoded thumbnail, when made
  std::string reason;  // why not, when not
};

// Callable from many threads at once; it throws nothing.
class ImagingCodec {
 public:
  // Starts the image library for the process (once; later calls only set the threads) with
  // `threadsPerImage` threads for each image.
  virtual void Start(int threadsPerImage) const = 0;
  // Each thread that used the codec calls this before it ends.
  virtual void EndThread() const = 0;
  // The thumbnail of the photo at `photoPath`, fitted inside `box` (never enlarged), encoded
  // as `format` (JPEG at `quality`, 1 to 100; GIF the first frame).
  virtual ThumbnailBytes MakeThumbnail(const std::string& photoPath, ImageSize box, int quality,
                                       ThumbnailFormat format) const = 0;
  // The size of the photo as shown upright, from its header; nullopt when it cannot be read.
  virtual std::optional<ImageSize> ReadPhotoSize(const std::string& photoPath) const = 0;

 protected:
  ~ImagingCodec() = default;
};

// The module's one exported function, found by this name. It gives its codec when the program
// that loads it speaks `interfaceVersion` and is `programVersion`, the ones it was built with,
// and null otherwise.
inline constexpr const char* kImagingEntryPoint = "orv_imaging_codec";
inline constexpr int kImagingInterfaceVersion = 1;
using ImagingEntryPoint = const ImagingCodec* (*)(int interfaceVersion, const char* programVersion);

}  // namespace orv
