// What the thumbnails job asks of the code that decodes and encodes images: one thumbnail of a
// photo, and a photo's size. The code behind it lives in the imaging module (ImagingModule.h)
// beside the PhotoCodec of the photo job.
#pragma once

#include <optional>
#include <string>

#include "core/imaging/PhotoHeader.h"
#include "core/platform/Result.h"

namespace orv {

enum class ThumbnailFormat { Jpeg, Gif };

struct ThumbnailSpec {
  ImageSize box{120, 120};                         // fitted inside, never enlarged
  int quality = 85;                                // JPEG quality, 1 to 100
  ThumbnailFormat format = ThumbnailFormat::Jpeg;  // GIF: the first frame
  int maxScans = 100;                              // of a JPEG
};

// Callable from many threads at once; it throws nothing.
class ThumbnailCodec {
 public:
  // Starts the image library for the process (once; later calls only set the threads) with
  // `threadsPerImage` threads for each image.
  virtual void Start(int threadsPerImage) const = 0;
  // Each thread that used the codec calls this before it ends.
  virtual void EndThread() const = 0;
  // The thumbnail of the photo open on `fd`, whose header (read from the same descriptor) is
  // `header` and was found within the run's limits. The encoded bytes, or the reason in words.
  virtual Result<std::string> MakeThumbnail(int fd, const PhotoHeader& header,
                                            const ThumbnailSpec& spec) const = 0;
  // The size of the photo as shown upright, from its header; nullopt when it cannot be read.
  virtual std::optional<ImageSize> ReadPhotoSize(const std::string& photoPath) const = 0;

 protected:
  ~ThumbnailCodec() = default;
};

}  // namespace orv
