// The one place ORV decodes and encodes images, on libvips: a thumbnail of one photo, made with
// shrink-on-load, turned upright by its EXIF orientation, converted to sRGB and stripped of its
// metadata. Callable from many threads at once. It is built into the imaging module, whose
// codecs (ImagingModule.h) are the rest of the program's only way in.
#pragma once

#include <optional>
#include <string>

#include "core/imaging/ImageHeader.h"
#include "core/imaging/ThumbnailCodec.h"

namespace orv {

// Starts libvips for the process (once; later calls do nothing) and sets how many threads it
// may use for each image: with several photos in work at once, each gets its share of the
// cores.
void StartImaging(int threadsPerImage);

// Each thread that made thumbnails calls this before it ends, so that libvips frees what it
// kept for the thread.
void EndImagingThread();

// The thumbnail of the photo at `photoPath`, fitted inside `box` (never enlarged), encoded
// as `format` (JPEG at `quality`, 1 to 100; GIF the first frame).
ThumbnailBytes MakeThumbnail(const std::string& photoPath, ImageSize box, int quality,
                             ThumbnailFormat format);

// The size of the photo as shown upright, from its header; nullopt when it cannot be read.
std::optional<ImageSize> ReadPhotoSize(const std::string& photoPath);

}  // namespace orv
