// Placeholder until the config file lands.
#include "core/settings/ConfigFile.h"

namespace orv {

std::optional<FieldOverflow> FillConfigRecord(const GallerySettings&, ConfigRecord& record) {
  record.fill(0);
  return std::nullopt;
}
void SetFromConfigRecord(GallerySettings&, const ConfigRecord&, Messages&) {}
bool SaveConfigFile(const GallerySettings&, const std::string&, Messages&) { return false; }
bool LoadConfigFile(GallerySettings&, const std::string&, Messages&) { return false; }

}  // namespace orv
