#include "core/generator/AddressCheck.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/platform/DirectoryListing.h"
#include "core/platform/Paths.h"

namespace orv {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// The path an address names from the pages' folder, or "" for one that is not relative.
std::string RelativePath(std::string_view address) {
  address = address.substr(0, address.find_first_of("?#"));
  if (address.empty() || address.front() == '/')
    return {};
  const size_t colon = address.find(':');
  if (colon != std::string_view::npos && address.find('/') > colon)
    return {};  // a scheme: http:, mailto:, file: ...
  std::string path;
  for (size_t i = 0; i < address.size(); ++i) {
    if (address[i] == '%' && i + 2 < address.size() && HexValue(address[i + 1]) >= 0 &&
        HexValue(address[i + 2]) >= 0) {
      path += static_cast<char>(HexValue(address[i + 1]) * 16 + HexValue(address[i + 2]));
      i += 2;
    } else {
      path += address[i];
    }
  }
  return path;
}

// Which files exist, each folder listed once however many images it holds.
class Files {
 public:
  bool Exists(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = path.substr(0, slash);
    auto [at, added] = folders_.try_emplace(folder);
    if (added) {
      if (Result<std::vector<std::string>> names = ListDirectoryNames(folder))
        at->second.insert(names->begin(), names->end());
    }
    return at->second.count(path.substr(slash + 1)) != 0;
  }

 private:
  std::unordered_map<std::string, std::unordered_set<std::string>> folders_;
};

}  // namespace

std::vector<MissingAddresses> FindMissingAddresses(const GallerySettings& settings,
                                                   const GalleryImages& images) {
  Files files;
  const std::string pages = settings.paths.outputDir.empty() ? "." : settings.paths.outputDir;
  MissingAddresses kinds[] = {{"thumbnail", "thumbWebPath", 0, {}},
                              {"full-size image", "fullSizeWebPath", 0, {}},
                              {"background image", "bgImageWebPath", 0, {}}};
  const auto check = [&](MissingAddresses& kind, std::string_view address) {
    const std::string relative = RelativePath(address);
    if (relative.empty())
      return;
    const std::string path = JoinPath(pages, relative);
    if (files.Exists(path))
      return;
    if (kind.count++ == 0)
      kind.firstPath = path;
  };
  for (const GalleryImage& image : images) {
    check(kinds[0], image.thumbUrl);
    check(kinds[1], image.fullSizeUrl);
  }
  check(kinds[2], settings.paths.bgImageWebPath);
  std::vector<MissingAddresses> missing;
  for (MissingAddresses& kind : kinds) {
    if (kind.count > 0)
      missing.push_back(std::move(kind));
  }
  return missing;
}

}  // namespace orv
