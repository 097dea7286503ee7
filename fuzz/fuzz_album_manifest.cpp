// Feeds arbitrary bytes to the reader of an album's list of the files ORV made.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/album/AlbumManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const orv::Result<orv::AlbumManifest> read = orv::ReadAlbumManifest(bytes);
  if (read) {
    // What was read writes and reads back the same, and no path leaves its folder.
    const orv::Result<orv::AlbumManifest> again =
        orv::ReadAlbumManifest(orv::WriteAlbumManifest(*read));
    if (!again || !(*again == *read))
      __builtin_trap();
    // A name such as "..b" is a file like any other; only "." and ".." as a whole step
    // lead elsewhere.
    for (const auto& [path, file] : read->files) {
      if (path.empty() || path[0] == '/')
        __builtin_trap();
      for (size_t start = 0; start <= path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view step = std::string_view(path).substr(start, end - start);
        if (step == "." || step == "..")
          __builtin_trap();
        start = end + 1;
      }
    }
  }
  return 0;
}
