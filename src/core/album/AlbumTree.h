// The albums found in a folder of photos: the folder itself, and each subfolder that holds
// photos (directly or further down) as an album of its own. Hidden files and folders are left
// out, and so are folders without a photo anywhere below them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/Result.h"

namespace orv {

struct AlbumPhoto {
  std::string name;     // the file's name
  std::string relPath;  // from the photos folder, "/" between folders
  uint64_t size = 0;
  int64_t modifiedNs = 0;  // the file's modification time, nanoseconds since the epoch
};

struct Album {
  std::string name;                // the folder's name; the root's is the photos folder's own name
  std::string relDir;              // from the photos folder; empty for the root
  std::vector<AlbumPhoto> photos;  // in listing order
  std::vector<Album> children;     // in listing order
  size_t PhotoCount() const;       // its own and every album's below it
};

// Folders deeper than this below the photos folder are not looked into.
inline constexpr int kMaxAlbumDepth = 32;
// A tree with more photos than this is refused rather than held.
inline constexpr size_t kMaxAlbumPhotos = 1000000;

// Whether the name is that of a photo the album takes: a suffix of the photo format table's
// (JPEG, GIF, PNG, WebP, TIFF, HEIC, AVIF; any case).
bool IsAlbumPhotoName(std::string_view name);

struct AlbumScan {
  Album root;
  // Subfolders that could not be read, each with the reason; they are left out.
  std::vector<std::string> warnings;
};

// The tree below `photosDir`. Symbolic links to folders are not followed, so a link cannot
// make a loop. Fails when the photos folder itself cannot be read.
Result<AlbumScan> ScanAlbumTree(const std::string& photosDir);

}  // namespace orv
