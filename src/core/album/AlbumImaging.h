// The images the album makes of one photo, named after its slug: thumbnails at one and two
// times their size and web copies in two sizes (made by the photo job from one decode), and a
// copy of the original where it is linked.
#pragma once

#include <string>

#include "core/album/AlbumManifest.h"
#include "core/platform/Result.h"

namespace orv {

struct AlbumImageSettings {
  int thumbHeight = 150;  // CSS pixels of a row on a wide screen
  int webSize = 1280;     // the long side of the smaller web copy
  int webSizeLarge = 2560;
  int quality = 80;       // of the web copies
  int thumbQuality = 70;  // of the thumbnails, which many fetch at once
  bool original = false;  // a copy of the original beside them
  // The settings in a few characters, so that a rerun sees when they change.
  std::string Key() const;
};

// How much taller than a row's height the plain thumbnail is made: a tile grows up to that
// much to fill its row (ViewerAssets), and is never drawn beyond its pixels. The one for
// sharp screens is twice the row's height.
inline constexpr double kThumbGrowth = 1.3;

// The file names of a photo's images in the images folder.
std::string ThumbName(const std::string& slug);
std::string Thumb2xName(const std::string& slug);
std::string WebName(const std::string& slug);
std::string WebLargeName(const std::string& slug);
std::string OriginalName(const std::string& slug, const std::string& photoName);

// A copy of the original photo in the images folder under `name`: a second link to the same
// file where the file system allows, else its bytes.
Status CopyOriginal(const std::string& photoPath, const std::string& dir, const std::string& name);

}  // namespace orv
