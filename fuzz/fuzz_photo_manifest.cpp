// Feeds arbitrary bytes to the reader of the photo manifest; what it accepts must write back
// to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/imaging/PhotoManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const orv::Result<orv::PhotoManifest> manifest = orv::ParseManifest(bytes);
  if (manifest && orv::SerializeManifest(*manifest) != bytes)
    __builtin_trap();
  return 0;
}
