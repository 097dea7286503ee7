// Placeholder until the thumbnails file reader and writer land.
#include "core/thumbfile/ThumbnailsFile.h"

namespace orv {

bool ReadThumbnailsFile(Messages&, Desktop&, const std::string&, std::string&, ImageEntries&) {
  return false;
}

bool WriteThumbnailsFile(Messages&, const std::string&, const std::string&, const ImageEntries&) {
  return false;
}

}  // namespace orv
