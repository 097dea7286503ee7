// The one table that describes every setting: its name, kind, page, default, where it lives in
// GallerySettings and where its field lies in the config record. Defaults, the config record,
// the command line's names and the settings printout are all derived from it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/settings/Settings.h"

namespace orv {

enum class SettingKind {
  Text,      // text as typed
  Number,    // number held as the typed text
  Flag,      // a check box
  Choice,    // a radio pair, held as the state of its first button
  Colour,    // a ColourSetting
  FontSize,  // the header font's HTML size, an integer
};

enum class SettingsPage { Paths, PageSetup, ImageLayout, LinksScripts };

// The kind of a setting's field in the config record.
enum class FieldKind { None, Text, Colour, Int32, Uint8, Flag };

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
};

// Every setting, page by page (Paths, Page Setup, Image Layout, Links/Scripts), each page in
// the order of its settings table.
std::span<const SettingInfo> AllSettings();
const SettingInfo* FindSetting(std::string_view name);

// The value of a setting as text: texts and numbers as held, flags "1"/"0", colours their text,
// the font size in decimal.
std::string SettingValueText(const SettingInfo& info, const GallerySettings& settings);
// Sets a setting from a value text. Flags and choices take 1/0, on/off, true/false; colours
// six hexadecimal digits or empty; the font size an integer. False (with `error`) for a
// malformed value; nothing changes then.
bool SetSettingFromText(const SettingInfo& info, GallerySettings& settings, std::string_view value,
                        std::string* error = nullptr);

void ApplyDefaults(GallerySettings& settings);

// Whether every setting of the table holds the same value in both: what a settings file would
// keep of them is the same. The row and column counts a build works out are no settings.
bool SameSettings(const GallerySettings& a, const GallerySettings& b);

}  // namespace orv
