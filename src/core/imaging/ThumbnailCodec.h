// What the thumbnails job asks of the code that decodes and encodes images: one thumbnail of a
// photo, and a photo's size. The code behind it lives in the imaging module (ImagingModule.h)
// beside the PhotoCodec of the photo job.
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
class ThumbnailCodec {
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
  ~ThumbnailCodec() = default;
};

}  // namespace orv
