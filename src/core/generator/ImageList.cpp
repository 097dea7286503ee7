#include "core/generator/ImageList.h"

#include <algorithm>

#include "core/generator/HtmlText.h"
#include "core/platform/FileSystem.h"
#include "core/platform/Strings.h"

namespace orv {

namespace {

std::string Address(const std::string& webPath, std::string_view name) {
  std::string url;
  url.reserve(webPath.size() + 1 + name.size());
  if (!webPath.empty()) {
    url = webPath;
    url += '/';
  }
  AppendAddressPart(url, name);
  return url;
}

bool HasSuffixNoCase(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() &&
         EqualsNoCase(name.substr(name.size() - suffix.size()), suffix);
}

ImageEntry MakeEntry(const PathsSettings& paths, std::string fileName, std::string description) {
  std::string_view fullSizeName = fileName;
  if (!paths.thumbPrefix.empty()) {
    // The prefix's length is cut off whatever the bytes are: names from a thumbnails file are
    // never compared with the prefix.
    const size_t n = paths.thumbPrefix.size();
    fullSizeName = fileName.size() <= n ? std::string_view() : fullSizeName.substr(n);
  }
  ImageEntry entry;
  entry.thumbUrl = Address(paths.thumbWebPath, fileName);
  entry.fullSizeUrl = Address(paths.fullSizeWebPath, fullSizeName);
  entry.fileName = std::move(fileName);
  entry.description = std::move(description);
  return entry;
}

// Fills `entry` for a thumbnail found by the scan. Its name starts with the prefix, so the
// full-size name is the thumbnail's name less it, and the encoded rest of the thumbnail's
// address is the full-size address's name part: each name is encoded once, and each address
// allocated once at its size.
void AddScannedImage(ImageEntry& entry, const PathsSettings& paths, std::string fileName) {
  const size_t cut = std::min(paths.thumbPrefix.size(), fileName.size());
  const std::string_view name = fileName;
  if (cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
    // The prefix ends inside a UTF-8 sequence: the bytes after the cut are valid in the
    // thumbnail's name but stray in the full-size name, so each name is encoded on its own.
    entry = MakeEntry(paths, std::move(fileName), std::string());
    return;
  }
  std::string& thumbUrl = entry.thumbUrl;
  thumbUrl.reserve(paths.thumbWebPath.size() + 1 + name.size());
  if (!paths.thumbWebPath.empty()) {
    thumbUrl.append(paths.thumbWebPath);
    thumbUrl += '/';
  }
  AppendAddressPart(thumbUrl, name.substr(0, cut));
  const size_t restAt = thumbUrl.size();
  AppendAddressPart(thumbUrl, name.substr(cut));
  const std::string_view rest = std::string_view(thumbUrl).substr(restAt);
  std::string& fullSizeUrl = entry.fullSizeUrl;
  const bool slash = !paths.fullSizeWebPath.empty();
  fullSizeUrl.reserve(paths.fullSizeWebPath.size() + (slash ? 1 : 0) + rest.size());
  if (slash) {
    fullSizeUrl.append(paths.fullSizeWebPath);
    fullSizeUrl += '/';
  }
  fullSizeUrl.append(rest);
  entry.fileName = std::move(fileName);
}

}  // namespace

void ImageList::AddImage(const std::string& fileName, const std::string& description) {
  entries_.push_back(MakeEntry(paths_, fileName, description));
}

bool ImageList::IsGalleryImage(const std::string& fileName) const {
  const bool typeMatches = (paths_.typeJpg && HasSuffixNoCase(fileName, ".jpg")) ||
                           (paths_.typeJpeg && HasSuffixNoCase(fileName, ".jpeg")) ||
                           (paths_.typeGif && HasSuffixNoCase(fileName, ".gif"));
  if (!typeMatches)
    return false;
  const std::string& prefix = paths_.thumbPrefix;
  return prefix.empty() ||
         (fileName.size() >= prefix.size() &&
          EqualsNoCase(std::string_view(fileName).substr(0, prefix.size()), prefix));
}

bool ImageList::ScanThumbnailsDirectory(Messages& messages) {
  const std::string& dir = paths_.thumbDir;
  if (!PathExists(dir)) {
    messages.Show("Path not found " + dir);
    return false;
  }
  Clear();
  // Names are judged by their text alone, as the listing gives them: a subdirectory named like
  // an image is taken too. They are judged as they are read, so that only the images are
  // sorted.
  const auto keep = [this](const std::string& name) { return IsGalleryImage(name); };
  if (auto names = ListDirectoryNames(dir, keep)) {
    // Sorting left the names' bytes scattered over memory: fetch a few names ahead.
    constexpr size_t kAhead = 8;
    std::vector<std::string>& sorted = *names;
    entries_.reserve(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
      if (i + kAhead < sorted.size())
        __builtin_prefetch(sorted[i + kAhead].data());
      AddScannedImage(entries_.emplace_back(), paths_, std::move(sorted[i]));
    }
  }
  if (!entries_.empty())
    return true;
  messages.Show("No images files found in " + dir);
  return false;
}

void ImageList::AddImagesFromThumbnailsFile(const ImageEntries& entries) {
  entries_.reserve(entries_.size() + entries.size());
  for (const ImageEntry& e : entries)
    AddImage(e.fileName, e.description);
}

}  // namespace orv
