// The list of what ORV made in an album's output folder, kept there as ".orv-album": each
// photo's images with the facts read from it, each page with a checksum of its bytes, and every
// other file and folder ORV made. A rerun makes only what is missing or out of date, writes
// only pages whose bytes differ, and removes only files this list names.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "core/album/PhotoFacts.h"
#include "core/platform/Result.h"

namespace orv {

inline constexpr std::string_view kAlbumManifestName = ".orv-album";
// A list larger than this, or with a longer line, is refused: ORV never writes one.
inline constexpr size_t kMaxAlbumManifestBytes = size_t{256} << 20;
inline constexpr size_t kMaxAlbumManifestLine = 64 * 1024;

// A photo's images as made: from which state of the photo, with which settings, and what they
// came out as.
struct MadePhoto {
  uint64_t size = 0;  // the photo file's size and modification time when it was made
  int64_t modifiedNs = 0;
  std::string settingsKey;   // what the sizes and quality were (AlbumImageSettings::Key)
  std::string slug;          // the name its images are known by
  ImageSize thumb;           // the 1x thumbnail
  int thumb2xHeight = 0;     // of the thumbnail for sharp screens; 0: none
  ImageSize web;             // the smaller web copy
  int webLargeWidth = 0;     // 0: none
  std::string originalName;  // the copy of the original in the images folder; or empty
  AlbumPhotoFacts facts;
  friend bool operator==(const MadePhoto&, const MadePhoto&) = default;
};

struct MadeFile {
  uint64_t checksum = 0;  // of its bytes, for the files written from text; 0 for images
  uint64_t size = 0;
  // Its modification time as written (or as last found unchanged), to tell a file changed on
  // disk since; 0 for images, and for the files of a list that did not record it.
  int64_t modifiedNs = 0;
  friend bool operator==(const MadeFile&, const MadeFile&) = default;
};

struct AlbumManifest {
  std::map<std::string, MadePhoto> photos;  // by the photo's path from the photos folder
  std::map<std::string, MadeFile> files;    // by the path from the output folder
  std::set<std::string> folders;            // made inside the output folder
  // Folders of the output with their modification time as the run that wrote the list left
  // them: one still at that time has had no file added, removed or renamed since.
  std::map<std::string, int64_t> folderTimes;
  friend bool operator==(const AlbumManifest&, const AlbumManifest&) = default;
};

std::string WriteAlbumManifest(const AlbumManifest& manifest);
// Fails with the line at fault for anything ORV would not have written.
Result<AlbumManifest> ReadAlbumManifest(std::string_view bytes);

// A 64-bit FNV-1a checksum.
uint64_t Checksum(std::string_view bytes);

}  // namespace orv
