// Any bytes after a config record: loading must not crash or change a setting of the record,
// and what a load gives must save and load again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "QuietMessages.h"
#include "core/settings/ConfigFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orv::GallerySettings stored;
  stored.paths.outputDir = "/srv/www";
  stored.imageLayout.galleryView = false;
  const std::string record = orv::ConfigFileBytes(stored).value().substr(0, orv::kConfigRecordSize);
  const std::string bytes = record + std::string(reinterpret_cast<const char*>(data), size);

  orv::fuzz::QuietMessages messages;
  orv::GallerySettings loaded;
  const orv::Result<orv::ConfigLoaded> read =
      orv::SetFromConfigFileBytes(loaded, bytes, "fuzz.orv", messages);
  if (!read) {
    if (read.reason().rfind("fuzz.orv, line ", 0) != 0 || !(loaded == orv::GallerySettings()))
      std::abort();
    return 0;
  }
  if (!(loaded.paths == stored.paths) || !(loaded.imageLayout == stored.imageLayout))
    std::abort();
  const orv::Result<std::string> saved = orv::ConfigFileBytes(loaded);
  orv::GallerySettings reloaded;
  if (!saved || !orv::SetFromConfigFileBytes(reloaded, *saved, "fuzz.orv", messages) ||
      !(reloaded == loaded)) {
    std::abort();
  }
  return 0;
}
