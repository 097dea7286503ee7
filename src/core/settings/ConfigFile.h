// Config files: every setting but linksUseHeaderFont in one fixed 4652-byte little-endian
// record, laid out by the settings table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/Messages.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsTable.h"

namespace orv {

inline constexpr size_t kConfigRecordSize = 4652;
using ConfigRecord = std::array<uint8_t, kConfigRecordSize>;

// A text that does not fit its field with its terminating zero.
struct FieldOverflow {
  std::string settingName;
  int fieldBytes = 0;
};

// Fills the whole record from the settings (zero first). When a text does not fit, nothing
// is filled and the first such setting is returned.
std::optional<FieldOverflow> FillConfigRecord(const GallerySettings& settings,
                                              ConfigRecord& record);
// Called once a page's fields are set from a record, before that page's rules run, so that a
// window shows them before a rule's message does.
using PageLoaded = std::function<void(SettingsPage)>;

// Sets every stored setting from the record, page by page, with the rules of a load (the
// page-links rule and its message after the Page Setup fields; linksUseHeaderFont and the row
// and column counts untouched).
void SetFromConfigRecord(GallerySettings& settings, const ConfigRecord& record, Messages& messages,
                         const PageLoaded& pageLoaded = {});

// The bytes of the config file for the settings; nullopt after a message when a text does not
// fit its field.
std::optional<std::string> ConfigFileBytes(const GallerySettings& settings, Messages& messages);
// Sets the settings from the bytes of a config file as a load does: at most the first 4652
// bytes, a short file zero-filled.
void SetFromConfigFileBytes(GallerySettings& settings, std::string_view bytes, Messages& messages,
                            const PageLoaded& pageLoaded = {});

// The save procedure: writes the record safely (temporary file, then rename). False after a
// message when nothing was written.
bool SaveConfigFile(const GallerySettings& settings, const std::string& path, Messages& messages);
// The load procedure: at most the first 4652 bytes, a short file zero-filled. False after a
// message (caption "Error") when the file cannot be read; the settings are then unchanged.
bool LoadConfigFile(GallerySettings& settings, const std::string& path, Messages& messages,
                    const PageLoaded& pageLoaded = {});

}  // namespace orv
