/*
 * Checks the table that gives each setting its name, kind, default and place in the config record,
 * against the GallerySettings object its entries reach into. Values go in as text through
 * SetSettingFromText and come out through SettingValueText, while SameSettings compares whole
 * objects. Tests that walk AllSettings() pick up a new entry without being changed, but the total
 * of settings is a fixed number and has to be raised by hand.
 */
#include "core/settings/SettingsTable.h"

#include <gtest/gtest.h>

#include <set>

#include "support/RangedValues.h"

namespace orv {
namespace {

// Written out by hand, so a changed default fails here even when the table and new settings still
// agree with each other.
TEST(SettingsTable, NewSettingsHoldTheDefaults) {
  const GallerySettings s;
  EXPECT_TRUE(s.paths.typeJpg);
  EXPECT_FALSE(s.paths.typeJpeg);
  EXPECT_TRUE(s.paths.typeGif);
  EXPECT_FALSE(s.paths.useThumbsFile);
  EXPECT_EQ(s.pageSetup.startNumber, "1");
  EXPECT_TRUE(s.pageSetup.openImageInNewWindow);
  EXPECT_TRUE(s.pageSetup.pageLinksAbove);
  EXPECT_FALSE(s.pageSetup.pageLinksBelow);
  EXPECT_EQ(s.pageSetup.headerFontFace, "Times New Roman");
  EXPECT_EQ(s.pageSetup.headerFontSize, 6);
  EXPECT_EQ(s.pageSetup.headerFontColour.text(), "000000");
  EXPECT_EQ(s.pageSetup.headerWidth, "75");
  EXPECT_EQ(s.pageSetup.hrSize, "2");
  EXPECT_EQ(s.pageSetup.hrWidth, "50");
  EXPECT_TRUE(s.imageLayout.galleryView);
  EXPECT_TRUE(s.imageLayout.bannerFullLength);
  EXPECT_TRUE(s.imageLayout.bannerResizable);
  EXPECT_TRUE(s.imageLayout.contentsResizable);
  EXPECT_EQ(s.imageLayout.imageRows, "4");
  EXPECT_EQ(s.imageLayout.imageCols, "4");
  // The counts are integers of their own, next to the texts imageRows and imageCols, and must
  // start out matching them.
  EXPECT_EQ(s.imageLayout.rowCount, 4);
  EXPECT_EQ(s.imageLayout.colCount, 4);
  EXPECT_EQ(s.imageLayout.cellWidth, "120");
  EXPECT_EQ(s.imageLayout.cellHeight, "120");
  EXPECT_EQ(s.linksScripts.linksWidth, "50");
  EXPECT_TRUE(s.pageSetup.pageBgColour.text().empty());
}

// Every name is found again, and the value text of every default is the table's default.
TEST(SettingsTable, NamesAndDefaultsAgree) {
  const GallerySettings s;
  std::set<std::string_view> names;
  for (const SettingInfo& info : AllSettings()) {
    // insert returns false in second for a name already in the set, which is how a duplicate is
    // caught.
    EXPECT_TRUE(names.insert(info.name).second) << info.name;
    // Compares addresses, so the lookup has to return the table's own entry and not a copy of it.
    EXPECT_EQ(FindSetting(info.name), &info);
    EXPECT_EQ(SettingValueText(info, s), info.defaultValue) << info.name;
  }
  EXPECT_EQ(FindSetting("nosuch"), nullptr);
  EXPECT_EQ(names.size(),
            90u);  // 12 + 33 + 16 + 13 of the record, page by page, and 16 of ORV's own
}

// Fields of the config record neither overlap nor leave the record.
TEST(SettingsTable, ConfigFieldsAreDisjoint) {
  std::vector<std::pair<int, int>> fields;
  for (const SettingInfo& info : AllSettings()) {
    if (info.kept != Kept::InRecord) {
      EXPECT_EQ(info.field, FieldKind::None) << info.name;
      // Only ORV's own settings have no field, and the one that a config file never held.
      EXPECT_EQ(info.kept == Kept::Nowhere, info.name == "linksUseHeaderFont") << info.name;
      continue;
    }
    EXPECT_GE(info.offset, 0) << info.name;
    EXPECT_LE(info.offset + info.width, 4652) << info.name;
    // Stored as start and one past the end, so fields that touch have equal numbers and don't
    // count as overlapping.
    fields.emplace_back(info.offset, info.offset + info.width);
  }
  std::sort(fields.begin(), fields.end());
  // Once sorted by start, comparing neighbours is enough: if no field reaches into the next one,
  // no two fields overlap.
  for (size_t i = 1; i < fields.size(); ++i) {
    EXPECT_LE(fields[i - 1].second, fields[i].first) << "field at " << fields[i].first;
  }
}

TEST(SettingsTable, ValuesFromText) {
  struct Case {
    std::string name, value;
    bool ok;
    std::string after;  // the value text afterwards
  };
  // A refused value leaves the setting as it was: typeJpg stays 1 after "maybe", and
  // headerFontSize stays 6 after "big". A colour may be empty but may not start with #.
  for (const Case& c :
       {Case{"typeJpeg", "on", true, "1"}, Case{"typeGif", "FALSE", true, "0"},
        Case{"typeJpg", "maybe", false, "1"}, Case{"galleryView", "0", true, "0"},
        Case{"hrColour", "a0b1c2", true, "a0b1c2"}, Case{"hrColour", "", true, ""},
        Case{"hrColour", "#A0B1C2", false, ""}, Case{"hrColour", "GGGGGG", false, ""},
        Case{"headerFontSize", "3", true, "3"}, Case{"headerFontSize", "big", false, "6"},
        Case{"startNumber", "007x", true, "007x"},  // kept as typed
        Case{"extraText", "a\nb\\c", true, "a\nb\\c"}}) {
    GallerySettings s;
    const SettingInfo* info = FindSetting(c.name);
    ASSERT_NE(info, nullptr) << c.name;
    const Status set = SetSettingFromText(*info, s, c.value);
    EXPECT_EQ(set.ok(), c.ok) << c.name << "=" << c.value;
    // Holds when the value was accepted, or when the refusal comes with a reason.
    EXPECT_EQ(set.ok() || !set.reason().empty(), true) << c.name << "=" << c.value;
    EXPECT_EQ(SettingValueText(*info, s), c.after) << c.name << "=" << c.value;
  }
}

TEST(SettingsTable, SameSettingsSeesEverySettingAndNoCount) {
  const GallerySettings defaults;
  for (const SettingInfo& info : AllSettings()) {
    GallerySettings changed;
    const std::string value = SettingValueText(info, changed);
    // Needs a value that the setting accepts and that differs from its default. Where RangedValue
    // gives none, the kind decides: a colour or text gets a fixed one, and for the rest 1 becomes
    // 0 and anything else becomes 1.
    std::string other = test::RangedValue(info, value, 7);
    if (other.empty()) {
      other = info.kind == SettingKind::Colour ? (value == "123456" ? "654321" : "123456")
              : info.kind == SettingKind::Text ? "changed"
              : value == "1"                   ? "0"
                                               : "1";
    }
    // A refused value would leave the settings at their defaults, and the next check would then
    // wrongly blame SameSettings.
    ASSERT_TRUE(SetSettingFromText(info, changed, other)) << info.name;
    EXPECT_FALSE(SameSettings(changed, defaults)) << info.name;
  }
  GallerySettings built;
  // The counts aren't settings, so objects that differ only in them still compare as the same.
  built.imageLayout.rowCount = 7;
  built.imageLayout.colCount = 1;
  EXPECT_TRUE(SameSettings(built, defaults));
}

}  // namespace
}  // namespace orv
