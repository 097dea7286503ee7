// The list of ORV's own settings for orv_added_settings_tests, in the place of the program's: a
// line of each kind, as a new setting would be added. Nothing else of the settings code is
// different in that build.
#pragma once

#define ORV_ADDED_SETTINGS(ROW)                                    \
  ROW(Text, PageSetup, probeCaption, "Albums", AtMostBytes(12))    \
  ROW(Number, ImageLayout, probeColumns, "4", Between(1, 12))      \
  ROW(Flag, ImageLayout, probeShowDates, "1", AnyValue())          \
  ROW(Colour, PageSetup, probeAccent, "", AnyValue())              \
  ROW(Text, Paths, probeOrder, "name", OneOf("name|date|caption")) \
  ROW(FontSize, LinksScripts, probeScale, "2", Between(1, 5))
