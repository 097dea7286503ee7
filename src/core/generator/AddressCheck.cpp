#include "core/generator/AddressCheck.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/platform/DirectoryListing.h"
#include "core/platform/Paths.h"

namespace orv {

namespace {

constexpr size_t kKinds = 3;  // thumbnails, full-size images, the background image

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// Puts into `path` the file an address names from the pages' folder `pages`; false for an
// address that is not relative (nothing to look for).
bool PutRelativePath(std::string& path, const std::string& pages, std::string_view address) {
  address = address.substr(0, std::min(address.find('?'), address.find('#')));
  if (address.empty() || address.front() == '/')
    return false;
  const size_t colon = address.find(':');
  if (colon != std::string_view::npos && address.find('/') > colon)
    return false;  // a scheme: http:, mailto:, file: ...
  PutFolderPart(path, pages, address.size());
  for (size_t i = 0; i < address.size();) {
    const size_t percent = address.find('%', i);
    const size_t plain = std::min(percent, address.size());
    path.append(address.data() + i, plain - i);
    i = plain;
    if (i == address.size())
      break;
    if (i + 2 < address.size() && HexValue(address[i + 1]) >= 0 && HexValue(address[i + 2]) >= 0) {
      path += static_cast<char>(HexValue(address[i + 1]) * 16 + HexValue(address[i + 2]));
      i += 3;
    } else {
      path += '%';
      ++i;
    }
  }
  return true;
}

// Which files exist, each folder listed once however many images it holds. The addresses of
// one kind mostly share their folder, so each kind keeps the folder it looked in last at hand.
class Files {
 public:
  bool Exists(std::string_view path, size_t kind) {
    const size_t slash = path.rfind('/');
    const std::string_view folder = path.substr(0, slash);
    std::string& lastPath = lastPath_[kind];
    const Folder*& last = last_[kind];
    if (last == nullptr || folder != lastPath) {
      lastPath.assign(folder);
      auto [at, added] = folders_.try_emplace(lastPath);
      if (added) {
        if (Result<DirectoryNames> listing = ListDirectoryNameViewsUnsorted(lastPath)) {
          at->second.listing = std::move(*listing);
          at->second.names.reserve(at->second.listing.names.size());
          at->second.names.insert(at->second.listing.names.begin(), at->second.listing.names.end());
        }
      }
      last = &at->second;
    }
    return last->names.contains(path.substr(slash + 1));
  }

 private:
  struct Folder {
    DirectoryNames listing;
    std::unordered_set<std::string_view> names;  // views into the listing
  };
  std::unordered_map<std::string, Folder> folders_;
  std::string lastPath_[kKinds];
  const Folder* last_[kKinds] = {};
};

}  // namespace

std::vector<MissingAddresses> FindMissingAddresses(const GallerySettings& settings,
                                                   const GalleryImages& images) {
  Files files;
  const std::string pages = settings.paths.outputDir.empty() ? "." : settings.paths.outputDir;
  MissingAddresses kinds[kKinds] = {{"thumbnail", "thumbWebPath", 0, {}},
                                    {"full-size image", "fullSizeWebPath", 0, {}},
                                    {"background image", "bgImageWebPath", 0, {}}};
  std::string path;
  const auto check = [&](size_t k, std::string_view address) {
    if (!PutRelativePath(path, pages, address) || files.Exists(path, k))
      return;
    MissingAddresses& kind = kinds[k];
    if (kind.count++ == 0)
      kind.firstPath = path;
  };
  for (const GalleryImage& image : images) {
    check(0, image.thumbUrl);
    check(1, image.fullSizeUrl);
  }
  check(2, settings.paths.bgImageWebPath);
  std::vector<MissingAddresses> missing;
  for (MissingAddresses& kind : kinds) {
    if (kind.count > 0)
      missing.push_back(std::move(kind));
  }
  return missing;
}

}  // namespace orv
