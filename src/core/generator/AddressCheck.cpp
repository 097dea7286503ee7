#include "core/generator/AddressCheck.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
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

// Which files exist, each folder listed once however many images it holds, and only when a
// name must be looked up in it. The addresses of one kind mostly share their folder, so each
// kind keeps the folder it looked in last at hand.
class Files {
 public:
  // `scanned`: the folder the images were just found in by a scan, or empty.
  explicit Files(const std::string& scanned) {
    struct stat st {};
    if (!scanned.empty() && ::stat(scanned.c_str(), &st) == 0)
      scanned_ = FileId{st.st_dev, st.st_ino};
  }

  // Whether `path` names a file. `found` is the name the scan found the image under (or
  // empty): a path that names it in the scanned folder needs no listing.
  bool Exists(std::string_view path, size_t kind, std::string_view found) {
    const size_t slash = path.rfind('/');
    const std::string_view folder = path.substr(0, slash);
    Entry*& last = last_[kind];
    if (last == nullptr || folder != last->first)
      last = &*folders_.try_emplace(std::string(folder)).first;
    const std::string_view name = path.substr(slash + 1);
    if (!found.empty() && name == found && IsScanned(*last))
      return true;
    return NamesOf(*last).contains(name);
  }

 private:
  struct FileId {
    dev_t device;
    ino_t inode;
  };
  struct Folder {
    std::optional<bool> scanned;
    bool listed = false;
    DirectoryNames listing;
    std::unordered_set<std::string_view> names;  // views into the listing
  };
  using Entry = std::pair<const std::string, Folder>;

  bool IsScanned(Entry& entry) {
    Folder& f = entry.second;
    if (!f.scanned) {
      struct stat st {};
      const std::string& path = entry.first;
      f.scanned = scanned_ && path.find('\0') == std::string::npos &&
                  ::stat(path.c_str(), &st) == 0 && st.st_dev == scanned_->device &&
                  st.st_ino == scanned_->inode;
    }
    return *f.scanned;
  }

  const std::unordered_set<std::string_view>& NamesOf(Entry& entry) {
    Folder& f = entry.second;
    if (!f.listed) {
      f.listed = true;
      if (Result<DirectoryNames> listing = ListDirectoryNameViewsUnsorted(entry.first)) {
        f.listing = std::move(*listing);
        f.names.reserve(f.listing.names.size());
        f.names.insert(f.listing.names.begin(), f.listing.names.end());
      }
    }
    return f.names;
  }

  std::optional<FileId> scanned_;
  std::unordered_map<std::string, Folder> folders_;
  Entry* last_[kKinds] = {};
};

}  // namespace

std::vector<MissingAddresses> FindMissingAddresses(const GallerySettings& settings,
                                                   const GalleryImages& images,
                                                   const std::string& scannedFolder) {
  Files files(scannedFolder);
  const std::string pages = settings.paths.outputDir.empty() ? "." : settings.paths.outputDir;
  MissingAddresses kinds[kKinds] = {{"thumbnail", "thumbWebPath", 0, {}},
                                    {"full-size image", "fullSizeWebPath", 0, {}},
                                    {"background image", "bgImageWebPath", 0, {}}};
  std::string path;
  const auto check = [&](size_t k, std::string_view address, std::string_view found = {}) {
    if (!PutRelativePath(path, pages, address) || files.Exists(path, k, found))
      return;
    MissingAddresses& kind = kinds[k];
    if (kind.count++ == 0)
      kind.firstPath = path;
  };
  for (const GalleryImage& image : images) {
    check(0, image.thumbUrl, scannedFolder.empty() ? std::string_view() : image.fileName);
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
