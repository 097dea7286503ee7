// Placeholder until the image list lands.
#include "core/generator/ImageList.h"

namespace orv {

void ImageList::AddImage(const std::string& fileName, const std::string& description) {
  entries_.push_back({fileName, fileName, fileName, description});
}
bool ImageList::IsGalleryImage(const std::string&) const { return false; }
bool ImageList::ScanThumbnailsDirectory(Messages&) { return false; }
void ImageList::AddImagesFromThumbnailsFile(const ImageEntries& entries) {
  for (const ImageEntry& e : entries) AddImage(e.fileName, e.description);
}

}  // namespace orv
