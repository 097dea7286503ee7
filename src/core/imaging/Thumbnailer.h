// The one place ORV decodes and encodes images, on libvips and libjpeg: a thumbnail of one
// photo, made with shrink-on-load, turned upright by its EXIF orientation, converted to sRGB
// and stripped of its metadata. Callable from many threads at once; each failure gives its
// own photo's reason. It is built into the imaging module, whose photo codec (ImagingModule.h,
// VipsCodec.cpp) is the rest of the program's only way in.
#pragma once

#include <string>

#include "core/imaging/PhotoHeader.h"
#include "core/platform/Result.h"

namespace orv {

enum class ThumbnailFormat { Jpeg, Gif };

struct ThumbnailTarget {
  ImageSize box{120, 120};                         // fitted inside, never enlarged
  int quality = 85;                                // JPEG quality, 1 to 100
  ThumbnailFormat format = ThumbnailFormat::Jpeg;  // GIF: the first frame
  int maxScans = 100;                              // of a JPEG
};

// Starts libvips for the process (once; later calls do nothing) and sets how many threads it
// may use for each image: with several photos in work at once, each gets its share of the
// cores.
void StartImaging(int threadsPerImage);

// Each thread that made thumbnails calls this before it ends, so that libvips frees what it
// kept for the thread.
void EndImagingThread();

// The thumbnail of the photo open on `fd`, whose header (read from the same descriptor) is
// `header` and was found within the run's limits. The encoded bytes, or the reason in words.
Result<std::string> MakeThumbnail(int fd, const PhotoHeader& header, const ThumbnailTarget& target);

}  // namespace orv
