#include "core/generator/ImageList.h"

#include <algorithm>
#include <cstring>

#include "core/generator/HtmlText.h"
#include "core/platform/DirectoryListing.h"
#include "core/platform/FileSystem.h"
#include "core/platform/Strings.h"

namespace orv {

namespace {

// The folder part of an address: `webPath` and a slash, nothing for an empty path.
void AppendWebFolder(std::string& out, const std::string& webPath) {
  if (!webPath.empty()) {
    out += webPath;
    out += '/';
  }
}

void AppendAddress(std::string& out, const std::string& webPath, std::string_view name) {
  AppendWebFolder(out, webPath);
  AppendAddressPart(out, name);
}

bool HasSuffixNoCase(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() &&
         EqualsNoCase(name.substr(name.size() - suffix.size()), suffix);
}

}  // namespace

std::string_view ImageList::TextStore::Keep(std::string_view bytes) {
  if (bytes.empty())
    return {};
  constexpr size_t kBlock = 64 * 1024;
  char* at;
  if (bytes.size() > kBlock / 4) {
    // A long text gets a block of its own; the current block stays open for short ones.
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(bytes.size()));
    at = blocks_.back().get();
  } else {
    if (bytes.size() > left_) {
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlock));
      free_ = blocks_.back().get();
      left_ = kBlock;
    }
    at = free_;
    free_ += bytes.size();
    left_ -= bytes.size();
  }
  std::memcpy(at, bytes.data(), bytes.size());
  return {at, bytes.size()};
}

void ImageList::TextStore::Clear() {
  std::vector<std::unique_ptr<char[]>>().swap(blocks_);
  free_ = nullptr;
  left_ = 0;
}

void ImageList::Clear() {
  GalleryImages().swap(images_);
  store_.Clear();
}

void ImageList::Add(const std::string& texts, size_t thumbAt, size_t fullSizeAt,
                    size_t descriptionAt) {
  const std::string_view kept = store_.Keep(texts);
  GalleryImage& image = images_.emplace_back();
  image.fileName = kept.substr(0, thumbAt);
  image.thumbUrl = kept.substr(thumbAt, fullSizeAt - thumbAt);
  image.fullSizeUrl = kept.substr(fullSizeAt, descriptionAt - fullSizeAt);
  image.description = kept.substr(descriptionAt);
}

void ImageList::AddImage(std::string_view fileName, std::string_view description) {
  std::string_view fullSizeName = fileName;
  if (!paths_.thumbPrefix.empty()) {
    // The prefix's length is cut off whatever the bytes are: names from a thumbnails file are
    // never compared with the prefix.
    const size_t n = paths_.thumbPrefix.size();
    fullSizeName = fileName.size() <= n ? std::string_view() : fullSizeName.substr(n);
  }
  std::string& texts = scratch_;
  texts.assign(fileName);
  const size_t thumbAt = texts.size();
  AppendAddress(texts, paths_.thumbWebPath, fileName);
  const size_t fullSizeAt = texts.size();
  AppendAddress(texts, paths_.fullSizeWebPath, fullSizeName);
  const size_t descriptionAt = texts.size();
  texts += description;
  Add(texts, thumbAt, fullSizeAt, descriptionAt);
}

bool ImageList::IsGalleryImage(std::string_view fileName) const {
  const bool typeMatches = (paths_.typeJpg && HasSuffixNoCase(fileName, ".jpg")) ||
                           (paths_.typeJpeg && HasSuffixNoCase(fileName, ".jpeg")) ||
                           (paths_.typeGif && HasSuffixNoCase(fileName, ".gif"));
  if (!typeMatches)
    return false;
  const std::string& prefix = paths_.thumbPrefix;
  return prefix.empty() || (fileName.size() >= prefix.size() &&
                            EqualsNoCase(fileName.substr(0, prefix.size()), prefix));
}

bool ImageList::ScanThumbnailsDirectory(Messages& messages) {
  const std::string& dir = paths_.thumbDir;
  if (!PathExists(dir)) {
    messages.Error("Path not found " + dir);
    return false;
  }
  Clear();
  // Names are judged by their text alone, as the listing gives them: a subdirectory named like
  // an image is taken too. They are judged as they are read, so that only the images are
  // sorted.
  const auto keep = [this](std::string_view name) { return IsGalleryImage(name); };
  if (const auto listing = ListDirectoryNameViews(dir, keep)) {
    images_.reserve(listing->names.size());
    const std::string& thumbWebPath = paths_.thumbWebPath;
    const std::string& fullSizeWebPath = paths_.fullSizeWebPath;
    const size_t prefixSize = paths_.thumbPrefix.size();
    std::string& texts = scratch_;
    for (const std::string_view name : listing->names) {
      // Every name starts with the prefix: the full-size name is the rest, and so is its
      // address's name part, encoded once for both addresses.
      const size_t cut = std::min(prefixSize, name.size());
      if (cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
        // The prefix ends inside a UTF-8 sequence: the bytes after the cut are valid in the
        // thumbnail's name but stray in the full-size name, so each is encoded on its own.
        AddImage(name, {});
        continue;
      }
      texts.assign(name);
      const size_t thumbAt = texts.size();
      AppendAddress(texts, thumbWebPath, name.substr(0, cut));
      const size_t restAt = texts.size();
      AppendAddressPart(texts, name.substr(cut));
      const size_t fullSizeAt = texts.size();
      AppendWebFolder(texts, fullSizeWebPath);
      // The encoded rest again; the copy lies wholly past what it copies.
      const size_t restSize = fullSizeAt - restAt;
      const size_t copyAt = texts.size();
      texts.resize(copyAt + restSize);
      std::memcpy(texts.data() + copyAt, texts.data() + restAt, restSize);
      Add(texts, thumbAt, fullSizeAt, texts.size());
    }
  }
  if (!images_.empty())
    return true;
  messages.Error("No images files found in " + dir);
  return false;
}

void ImageList::AddImagesFromThumbnailsFile(const ImageEntries& entries) {
  images_.reserve(images_.size() + entries.size());
  for (const ImageEntry& e : entries)
    AddImage(e.fileName, e.description);
}

}  // namespace orv
