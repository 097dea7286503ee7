// Any bytes as a config file: loading must not crash, and whatever a load gives must save and
// load again unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "QuietMessages.h"
#include "core/settings/ConfigFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orv::ConfigRecord record{};
  std::memcpy(record.data(), data, std::min(size, record.size()));
  orv::fuzz::QuietMessages messages;
  orv::GallerySettings loaded;
  orv::SetFromConfigRecord(loaded, record, messages);

  orv::ConfigRecord saved;
  // A windows-1252 text can grow when converted and no longer fit: that save is refused.
  if (orv::FillConfigRecord(loaded, saved))
    return 0;
  orv::GallerySettings reloaded;
  orv::SetFromConfigRecord(reloaded, saved, messages);
  if (!(reloaded == loaded))
    std::abort();
  orv::ConfigRecord again;
  if (orv::FillConfigRecord(reloaded, again) || again != saved)
    std::abort();
  return 0;
}
