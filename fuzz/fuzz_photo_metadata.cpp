// Feeds arbitrary bytes to the readers of a photo's facts: as an EXIF block, an XMP packet and
// IPTC datasets, and to every header reader of the photo-format table.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/imaging/PhotoFacts.h"
#include "core/imaging/PhotoFormats.h"
#include "core/platform/Strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  orv::PhotoMetadata metadata;
  metadata.exif = std::string(bytes);
  metadata.xmp = std::string(bytes);
  metadata.iptc = std::string(bytes);
  orv::PhotoFacts facts;
  orv::ReadFacts(metadata, facts);
  // Every text fact is valid UTF-8 without control characters, and bounded.
  for (const std::string* text : {&facts.caption, &facts.make, &facts.model, &facts.lens,
                                  &facts.dateTaken, &facts.timeOffset}) {
    if (text->size() > orv::kMostFactBytes || !orv::IsValidUtf8(*text))
      __builtin_trap();
    for (const char c : *text) {
      if (static_cast<unsigned char>(c) < 0x20)
        __builtin_trap();
    }
  }
  for (const orv::PhotoFormat& format : orv::PhotoFormats()) {
    orv::MemoryBytes source(bytes);
    if (const std::optional<orv::ImageSize> found = format.headerSize(source)) {
      if (found->width <= 0 || found->height <= 0)
        __builtin_trap();
    }
  }
  return 0;
}
