// The ordered list of the images one "Create Pages" run puts into the gallery. Each entry
// carries the two addresses the HTML needs.
#pragma once

#include <string>
#include <vector>

#include "core/platform/Messages.h"
#include "core/settings/Settings.h"

namespace orv {

struct ImageEntry {
  std::string fileName;
  std::string thumbUrl;
  std::string fullSizeUrl;
  std::string description;
  friend bool operator==(const ImageEntry&, const ImageEntry&) = default;
};

using ImageEntries = std::vector<ImageEntry>;

class ImageList {
 public:
  explicit ImageList(const PathsSettings& paths) : paths_(paths) {}

  void AddImage(const std::string& fileName, const std::string& description);
  bool IsGalleryImage(const std::string& fileName) const;
  // Replaces the list with the images of thumbDir; false (after its message) when the run
  // must stop.
  bool ScanThumbnailsDirectory(Messages& messages);
  void AddImagesFromThumbnailsFile(const ImageEntries& entries);

  const ImageEntries& entries() const { return entries_; }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // Destroys every entry and releases the storage.
  void Clear() { ImageEntries().swap(entries_); }

 private:
  const PathsSettings& paths_;
  ImageEntries entries_;
};

}  // namespace orv
