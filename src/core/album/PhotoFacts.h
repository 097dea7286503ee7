// What the album shows of a photo beside its pixels: its size as shown upright, when it was
// taken, its own caption and the camera's settings, as read when its images were made.
#pragma once

#include <string>

#include "core/imaging/ImageHeader.h"

namespace orv {

struct AlbumPhotoFacts {
  ImageSize size;       // upright, as the web copies show it
  std::string takenAt;  // "YYYY-MM-DD HH:MM:SS" from the photo's own record; empty when none
  std::string caption;  // the photo's embedded caption; empty when none
  std::string camera;   // the camera's settings in words ("f/2.8, 1/250 s, ISO 100"); or empty
  friend bool operator==(const AlbumPhotoFacts&, const AlbumPhotoFacts&) = default;
};

}  // namespace orv
