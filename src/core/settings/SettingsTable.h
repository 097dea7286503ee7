// The one table that describes every setting: its name, kind, page, default, range, where it
// lives in GallerySettings and where a .orv keeps it. Defaults, the config record and what
// follows it, the settings text, the command line's names and the desktop's bound controls are
// all derived from it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/platform/Result.h"
#include "core/settings/SettingKinds.h"
#include "core/settings/Settings.h"

namespace orv {

// The kind of a setting's field in the config record.
enum class FieldKind { None, Text, Colour, Int32, Uint8, Flag };

// Where a .orv keeps a setting.
enum class Kept {
  InRecord,     // its field in the record
  AfterRecord,  // a setting of ORV's own, in the lines after the record when not at its default
  Nowhere,      // linksUseHeaderFont: as designed, a config file does not hold it
};

struct SettingInfo {
  std::string_view name;
  SettingKind kind;
  SettingsPage page;
  std::string_view defaultValue;  // texts as held; flags "1"/"0"; the font size in decimal
  FieldKind field;
  int offset;  // in the config record; -1 when the setting has no field
  int width;   // bytes of the field
  // Exactly one accessor matches the kind.
  std::string* (*text)(GallerySettings&) = nullptr;
  bool* (*flag)(GallerySettings&) = nullptr;
  ColourSetting* (*colour)(GallerySettings&) = nullptr;
  int* (*integer)(GallerySettings&) = nullptr;
  Kept kept = Kept::InRecord;
  SettingRange range = AnyValue();
};

// Every setting: the record's page by page (Paths, Page Setup, Image Layout, Links/Scripts),
// each page in the order of its settings table, then ORV's own in the order of their list.
std::span<const SettingInfo> AllSettings();
const SettingInfo* FindSetting(std::string_view name);

// The value of a setting as text: texts and numbers as held, flags "1"/"0", colours their text,
// the font size in decimal.
std::string SettingValueText(const SettingInfo& info, const GallerySettings& settings);
// Sets a setting from a value text. Flags and choices take 1/0, on/off, true/false; colours
// six hexadecimal digits or empty; the font size an integer; and each takes only what its range
// allows. A value it refuses changes nothing; the failure says why.
Status SetSettingFromText(const SettingInfo& info, GallerySettings& settings,
                          std::string_view value);
// The setting of `from` into `to`, the display colour of a colour included.
void CopySetting(const SettingInfo& info, const GallerySettings& from, GallerySettings& to);
bool IsAtDefault(const SettingInfo& info, const GallerySettings& settings);

void ApplyDefaults(GallerySettings& settings);

// Whether every setting of the table holds the same value in both: what a settings file would
// keep of them is the same. The row and column counts a build works out are no settings.
bool SameSettings(const GallerySettings& a, const GallerySettings& b);

}  // namespace orv
