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

// The Album View's: the photos it is made from, and how its site looks and behaves.
#define ORV_ADDED_SETTINGS(ROW)                                             \
  ROW(Text, Paths, photosDir, "", AtMostBytes(4096))                        \
  ROW(Flag, ImageLayout, albumView, "0", AnyValue())                        \
  ROW(Text, ImageLayout, albumOrder, "listing", OneOf("listing|name|date")) \
  ROW(Flag, ImageLayout, albumDescending, "0", AnyValue())                  \
  ROW(Number, ImageLayout, albumThumbHeight, "150", Between(40, 1000))      \
  ROW(Number, ImageLayout, albumWebSize, "1280", Between(100, 10000))       \
  ROW(Number, ImageLayout, albumWebSizeLarge, "2560", Between(100, 10000))  \
  ROW(Number, ImageLayout, albumQuality, "80", Between(1, 100))             \
  ROW(Number, ImageLayout, albumThumbQuality, "70", Between(1, 100))        \
  ROW(Number, ImageLayout, albumPageSize, "100", Between(1, 100000))        \
  ROW(Text, ImageLayout, albumCoverName, "cover", AtMostBytes(255))         \
  ROW(Flag, ImageLayout, albumShowDate, "0", AnyValue())                    \
  ROW(Flag, ImageLayout, albumShowCamera, "0", AnyValue())                  \
  ROW(Flag, ImageLayout, albumLinkOriginal, "0", AnyValue())                \
  ROW(Text, ImageLayout, albumLanguage, "en", AtMostBytes(35))              \
  ROW(Text, ImageLayout, albumSiteUrl, "", AtMostBytes(2048))
