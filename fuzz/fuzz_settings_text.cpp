// Any bytes as a settings text: reading must not crash, and settings it gives must be written
// and read back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/settings/SettingsText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const orv::Result<orv::GallerySettings> read = orv::SettingsFromText(text, "fuzz.conf");
  if (!read) {
    if (read.reason().rfind("fuzz.conf", 0) != 0)
      std::abort();  // every refusal names the file
    return 0;
  }
  const std::string written = orv::SettingsText(*read);
  const orv::Result<orv::GallerySettings> again = orv::SettingsFromText(written, "fuzz.conf");
  if (!again || !(*again == *read) || orv::SettingsText(*again) != written)
    std::abort();
  return 0;
}
