#include "core/generator/ImageList.h"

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
  // an image is taken too.
  if (auto listing = ListDirectoryNames(dir)) {
    // The names that pass are gathered at the front first, so that the list is allocated
    // once, at its final size.
    std::vector<std::string>& names = *listing;
    size_t taken = 0;
    for (std::string& name : names) {
      if (IsGalleryImage(name)) {
        if (&names[taken] != &name)
          names[taken] = std::move(name);
        ++taken;
      }
    }
    entries_.reserve(taken);
    for (size_t i = 0; i < taken; ++i)
      entries_.push_back(MakeEntry(paths_, std::move(names[i]), std::string()));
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
