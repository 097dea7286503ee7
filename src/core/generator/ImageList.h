// The ordered list of the images one "Create Pages" run puts into the gallery. Each image
// carries the two addresses the HTML needs.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/Messages.h"
#include "core/settings/Settings.h"

namespace orv {

// An image as the thumbnails file lists it (the addresses are left empty there).
struct ImageEntry {
  std::string fileName;
  std::string thumbUrl;
  std::string fullSizeUrl;
  std::string description;
  friend bool operator==(const ImageEntry&, const ImageEntry&) = default;
};

using ImageEntries = std::vector<ImageEntry>;

// An image of a run, its texts held by the list that made it.
struct GalleryImage {
  std::string_view fileName;
  std::string_view thumbUrl;
  std::string_view fullSizeUrl;
  std::string_view description;
  friend bool operator==(const GalleryImage&, const GalleryImage&) = default;
};

using GalleryImages = std::vector<GalleryImage>;

class ImageList {
 public:
  explicit ImageList(const PathsSettings& paths) : paths_(paths) {}
  // The images view the list's own text.
  ImageList(const ImageList&) = delete;
  ImageList& operator=(const ImageList&) = delete;

  void AddImage(std::string_view fileName, std::string_view description);
  bool IsGalleryImage(std::string_view fileName) const;
  // Replaces the list with the images of thumbDir; false (after its message) when the run
  // must stop.
  bool ScanThumbnailsDirectory(Messages& messages);
  void AddImagesFromThumbnailsFile(const ImageEntries& entries);

  const GalleryImages& images() const { return images_; }
  size_t size() const { return images_.size(); }
  bool empty() const { return images_.empty(); }
  // Drops every image and releases the storage.
  void Clear();

 private:
  // A thousand images take a few allocations instead of three each: their texts go into
  // blocks that never move.
  class TextStore {
   public:
    std::string_view Keep(std::string_view bytes);
    void Clear();

   private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    size_t left_ = 0;
  };

  // Keeps `texts` (name, thumbnail address, full-size address, description) one after another.
  void Add(const std::string& texts, size_t thumbAt, size_t fullSizeAt, size_t descriptionAt);

  const PathsSettings& paths_;
  GalleryImages images_;
  TextStore store_;
  std::string scratch_;  // an image's texts while they are composed
};

}  // namespace orv
