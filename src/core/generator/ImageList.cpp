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

}  // namespace

void ImageList::AddImage(const std::string& fileName, const std::string& description) {
  std::string_view fullSizeName = fileName;
  if (!paths_.thumbPrefix.empty()) {
    // The prefix's length is cut off whatever the bytes are: names from a thumbnails file are
    // never compared with the prefix.
    const size_t n = paths_.thumbPrefix.size();
    fullSizeName = fileName.size() <= n ? std::string_view() : fullSizeName.substr(n);
  }
  entries_.push_back({fileName, Address(paths_.thumbWebPath, fileName),
                      Address(paths_.fullSizeWebPath, fullSizeName), description});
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
  if (const auto listing = ListDirectory(dir)) {
    for (const DirectoryEntry& entry : *listing) {
      if (IsGalleryImage(entry.name))
        AddImage(entry.name, std::string());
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
