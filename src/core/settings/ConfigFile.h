// Config files (.orv): every setting of the four pages but linksUseHeaderFont in one fixed
// 4652-byte little-endian record, laid out by the settings table; then, only when a setting the
// record has no field for is not at its default, the marker line "ORV-SETTINGS 1" and those
// settings as lines of settings text (SettingsText.h, LF line ends). A reader that knows only
// the record stops at its end and loses nothing of it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/Messages.h"
#include "core/platform/Result.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsTable.h"

namespace orv {

inline constexpr size_t kConfigRecordSize = 4652;
using ConfigRecord = std::array<uint8_t, kConfigRecordSize>;
// The line that starts the settings after the record.
inline constexpr std::string_view kAfterRecordMarker = "ORV-SETTINGS 1";

// What a load found besides the settings.
struct ConfigLoaded {
  // False for a file shorter than the record, or longer without settings after it: it was read
  // as the record rules say all the same, a short one zero-filled, the rest ignored.
  bool wholeRecord = true;
};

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

// Sets every setting from `loaded` with the rules of a load, page by page as a record load
// does, linksUseHeaderFont included; the row and column counts stay.
void SetFromLoadedSettings(GallerySettings& settings, const GallerySettings& loaded,
                           Messages& messages, const PageLoaded& pageLoaded = {});

// The marker line and the settings kept after the record that are not at their default; empty
// when every one is.
std::string LinesAfterRecord(const GallerySettings& settings);

// The bytes of the config file for the settings: the record, and the lines after it when there
// are any. The failure names the first text that does not fit its field.
Result<std::string> ConfigFileBytes(const GallerySettings& settings);
// Sets the settings from the bytes of a config file as a load does: the first 4652 bytes as the
// record (a short file zero-filled), and the lines after it when the bytes there begin with the
// marker line; a setting kept there that they do not name gets its default. A mistake in those
// lines is a failure naming `source`, the line and the reason, and changes nothing.
Result<ConfigLoaded> SetFromConfigFileBytes(GallerySettings& settings, std::string_view bytes,
                                            std::string_view source, Messages& messages,
                                            const PageLoaded& pageLoaded = {});
// The bytes of the config file at `path` that a load reads: the record and at most the most a
// settings text may hold after it.
Result<std::string> ReadConfigFileBytes(const std::string& path);

// The save procedure: writes the file safely (temporary file, then rename). A failure has been
// shown in a message box; nothing was written then. (This and the load procedure are defined
// with those of the settings text, in SettingsFile.cpp.)
Status SaveConfigFile(const GallerySettings& settings, const std::string& path, Messages& messages);
// The load procedure. A failure (the file cannot be read, a mistake after the record) has been
// shown in a message box (caption "Error"); the settings are then unchanged.
Result<ConfigLoaded> LoadConfigFile(GallerySettings& settings, const std::string& path,
                                    Messages& messages, const PageLoaded& pageLoaded = {});

}  // namespace orv
