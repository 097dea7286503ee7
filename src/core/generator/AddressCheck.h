// Whether the relative addresses a gallery's pages hold lead to files beside the pages: those
// of the thumbnails, of the full-size images and of the background image. A gallery whose
// every thumbnail is broken is otherwise written without a word, for a web path left out.
#pragma once

#include <string>
#include <vector>

#include "core/generator/ImageList.h"
#include "core/settings/Settings.h"

namespace orv {

// The addresses of one kind that name no file.
struct MissingAddresses {
  std::string what;     // "thumbnail", "full-size image", "background image"
  std::string setting;  // the web path the addresses are made with
  size_t count = 0;
  std::string firstPath;  // the file the first of them names, as the pages' folder and address
};

// The kinds with an address that names no file, in the order above. An address is taken as a
// browser takes it, from the folder of the pages (outputDir), percent-decoded and without
// its query or fragment; one with a scheme or a host, or from the root, is not looked at.
// `scannedFolder` is the folder a scan has just found the images in (empty when they came
// from a thumbnails file): a thumbnail address that names an image there under the name it
// was found by is taken as it stands, without listing the folder again.
std::vector<MissingAddresses> FindMissingAddresses(const GallerySettings& settings,
                                                   const GalleryImages& images,
                                                   const std::string& scannedFolder = {});

}  // namespace orv
