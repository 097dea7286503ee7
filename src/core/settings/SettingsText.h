// Settings as text, NAME=VALUE lines: what orv-cli settings prints, what a settings text file
// holds, what --set takes, and the lines that follow the record of a .orv for the settings the
// record has no field for. The format is described in SettingsText.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/platform/Result.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsTable.h"

namespace orv {

// The most a settings text may hold; a longer one is refused unread.
inline constexpr size_t kMaxSettingsTextBytes = size_t{1} << 20;

// A value as a line holds it: a backslash as "\\", a line feed as "\n", a carriage return as
// "\r", every other byte as it is.
std::string EscapeSettingValue(std::string_view value);
// The value that a line's text stands for; a backslash that starts no escape is refused.
Result<std::string> UnescapeSettingValue(std::string_view text);

// "NAME=VALUE\n" for one setting.
std::string SettingLine(const SettingInfo& info, const GallerySettings& settings);
// A line for every setting, in table order: a complete settings text.
std::string SettingsText(const GallerySettings& settings);

// Sets the setting that "NAME=VALUE" names (VALUE escaped as on a line). A name the table does
// not know, a malformed escape or a value the setting does not take is refused and changes
// nothing; the failure says why.
Status SetSettingFromAssignment(GallerySettings& settings, std::string_view assignment);

// The settings a text gives: every default, then each of its lines. `source` names the file in
// the failure, which also gives the line and the reason ("holiday.conf:3: unknown setting
// \"rows\""); a text that is refused gives no settings at all.
Result<GallerySettings> SettingsFromText(std::string_view text, std::string_view source);
// The same for the lines after the record of a .orv (the marker line taken off): only the
// settings kept there may be named, and the lines count from the marker, its line 1.
Result<GallerySettings> SettingsFromLinesAfterRecord(std::string_view text,
                                                     std::string_view source);

}  // namespace orv
