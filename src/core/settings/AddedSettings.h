// The settings ORV adds to those of the config record (the album view's, for example). The
// record has no field for them: a .orv keeps each one that differs from its default after its
// record, and a settings text file keeps them all (SettingsText.h). Everything else about them
// (the member of AddedSettings, the row of the settings table, --set, orv-cli settings, the
// desktop's controls) is made from this list, so a new setting is one line here:
//   ROW(KIND, PAGE, name, "default", range)
// KIND is a SettingKind (Text, Number, Flag, Choice, Colour, FontSize), PAGE a SettingsPage,
// name both the member and the setting's name, the default the value as text (flags "1" or
// "0"), and range one of AnyValue(), Between(least, greatest), AtMostBytes(n) or
// OneOf("word|word"). Each line but the last ends in a backslash. For example:
//   ROW(Number, ImageLayout, albumColumns, "4", Between(1, 12))
//   ROW(Text, PageSetup, albumTitle, "Albums", AtMostBytes(200))
#pragma once

#define ORV_ADDED_SETTINGS(ROW)
