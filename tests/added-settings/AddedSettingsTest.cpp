// The settings code built with settings of ORV's own added to the list, a line each: every way
// in and out of a setting (the table, --set, the settings text, the lines after a .orv's record)
// knows them with no other change.
#include <gtest/gtest.h>

#include <cstring>

#include "core/settings/ConfigFile.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsTable.h"
#include "core/settings/SettingsText.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"

namespace orv {
namespace {

using test::RecordingMessages;

// In the order of the rows in ORV_ADDED_SETTINGS, as the first test compares them with the table
// position by position.
const char* const kProbes[] = {"probeCaption", "probeColumns", "probeShowDates",
                               "probeAccent",  "probeOrder",   "probeScale"};

// The bytes of the bare record, which the tests use as the expected start of a .orv file.
// FillConfigRecord returns an empty optional when it succeeds.
std::string RecordOf(const GallerySettings& settings) {
  ConfigRecord record;
  EXPECT_FALSE(FillConfigRecord(settings, record).has_value());
  return std::string(reinterpret_cast<const char*>(record.data()), record.size());
}

// Every added setting differs from its default here and still lies within its range, probeScale
// right at its upper limit of 5. outputDir changes too, so a round trip covers a setting of the
// record as well as those after it.
GallerySettings WithProbesChanged() {
  GallerySettings s;
  s.paths.outputDir = "/srv/www";
  s.added.probeCaption = "Holiday";
  s.added.probeColumns = "6";
  s.added.probeShowDates = false;
  s.added.probeAccent.SetText("ff0000");
  s.added.probeOrder = "date";
  s.added.probeScale = 5;
  return s;
}

TEST(AddedSettings, EachLineOfTheListIsARowWithItsDefault) {
  const GallerySettings s;
  EXPECT_EQ(s.added.probeCaption, "Albums");
  EXPECT_EQ(s.added.probeColumns, "4");
  EXPECT_TRUE(s.added.probeShowDates);
  EXPECT_EQ(s.added.probeAccent.text(), "");
  EXPECT_EQ(s.added.probeOrder, "name");
  EXPECT_EQ(s.added.probeScale, 2);
  const auto all = AllSettings();
  // Stops the test if the table is too short, because the unsigned subtraction below would wrap
  // round to a huge index.
  ASSERT_GE(all.size(), std::size(kProbes));
  for (size_t i = 0; i < std::size(kProbes); ++i) {
    // The added rows are expected at the end of the table: with 100 rows and 6 probes, probe 0 is
    // at index 94.
    const SettingInfo& info = all[all.size() - std::size(kProbes) + i];
    EXPECT_EQ(info.name, kProbes[i]);
    // Compares addresses, so the search has to return the table's own row and not a copy.
    EXPECT_EQ(FindSetting(kProbes[i]), &info);
    EXPECT_EQ(info.kept, Kept::AfterRecord);
    EXPECT_EQ(info.field, FieldKind::None);
  }
}

TEST(AddedSettings, TheirRangesHoldForEveryWayIn) {
  struct Case {
    std::string assignment;
    std::string refusal;  // empty: taken
  };
  // The limits are tried from both sides: "Twelve bytes" is exactly 12 bytes long and "Thirteen
  // byte" is 13. "4x" shows that a number followed by other characters is refused, not read as 4.
  const Case cases[] = {
      {"probeCaption=Twelve bytes", ""},
      {"probeCaption=Thirteen byte", "probeCaption takes at most 12 bytes, not 13"},
      {"probeColumns=12", ""},
      {"probeColumns=13", "probeColumns takes a whole number from 1 to 12, not \"13\""},
      {"probeColumns=0", "probeColumns takes a whole number from 1 to 12, not \"0\""},
      {"probeColumns=4x", "probeColumns takes a whole number from 1 to 12, not \"4x\""},
      {"probeOrder=caption", ""},
      {"probeOrder=size", "probeOrder takes one of name, date, caption, not \"size\""},
      {"probeScale=5", ""},
      {"probeScale=6", "probeScale takes a whole number from 1 to 5, not \"6\""},
      {"probeShowDates=maybe", "probeShowDates takes 1/0, on/off or true/false, not \"maybe\""},
      {"probeAccent=red",
       "probeAccent takes six hexadecimal digits (RRGGBB) or nothing, not "
       "\"red\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignment);
    GallerySettings set;
    const Status assigned = SetSettingFromAssignment(set, c.assignment);
    EXPECT_EQ(assigned.ok() ? "" : assigned.reason(), c.refusal);
    const Result<GallerySettings> read = SettingsFromText("# first\n" + c.assignment, "t.conf");
    EXPECT_EQ(read.ok() ? "" : read.reason(), c.refusal.empty() ? "" : "t.conf:2: " + c.refusal);
    // There are settings to look at only when the text was taken; then both ways in must give the
    // same result.
    if (c.refusal.empty()) {
      EXPECT_EQ(SettingsText(*read), SettingsText(set));
    }
  }
}

TEST(AddedSettings, ASettingsTextHoldsThemAndReadsThemBack) {
  const GallerySettings changed = WithProbesChanged();
  const std::string text = SettingsText(changed);
  // The leading line break makes the match begin at a whole line. The three lines follow the order
  // of the list, and a flag that is off is written as 0.
  EXPECT_NE(text.find("\nprobeColumns=6\nprobeShowDates=0\nprobeAccent=ff0000\n"),
            std::string::npos);
  const Result<GallerySettings> read = SettingsFromText(text, "all.conf");
  ASSERT_TRUE(read.ok()) << read.reason();
  EXPECT_EQ(*read, changed);
}

TEST(AddedSettings, AConfigFileKeepsThoseNotAtTheirDefaultAfterTheRecord) {
  // With everything at its default the file is the record alone, without even the ORV-SETTINGS
  // line.
  EXPECT_EQ(ConfigFileBytes(GallerySettings()).value(), RecordOf(GallerySettings()));

  GallerySettings some;
  // The accent is set before the columns but comes after them in the file: the order is the
  // list's, not that of the changes. The digits keep their case, and the four settings still at
  // their defaults are left out.
  some.added.probeAccent.SetText("00FF00");
  some.added.probeColumns = "6";
  EXPECT_EQ(ConfigFileBytes(some).value(),
            RecordOf(some) + "ORV-SETTINGS 1\nprobeColumns=6\nprobeAccent=00FF00\n");

  const GallerySettings changed = WithProbesChanged();
  const std::string bytes = ConfigFileBytes(changed).value();
  GallerySettings loaded;
  RecordingMessages messages;
  const Result<ConfigLoaded> read = SetFromConfigFileBytes(loaded, bytes, "a.orv", messages);
  ASSERT_TRUE(read.ok()) << read.reason();
  EXPECT_TRUE(read->wholeRecord);
  EXPECT_EQ(loaded, changed);

  // A reader that knows only the record stops at its end: it gets every setting of the record.
  ConfigRecord record;
  // Copies only as many bytes as the record holds, leaving out the lines that follow it.
  std::memcpy(record.data(), bytes.data(), record.size());
  GallerySettings recordOnly;
  SetFromConfigRecord(recordOnly, record, messages);
  // The record does not carry these, so they are filled in by hand and the comparison then tests
  // all the other settings.
  recordOnly.added = changed.added;
  EXPECT_EQ(recordOnly, changed);
  EXPECT_TRUE(messages.shown.empty());
}

TEST(AddedSettings, AConfigWithoutThemGivesTheirDefaults) {
  // Starts from changed values, so settings that were merely left alone would fail the comparison.
  GallerySettings target = WithProbesChanged();
  RecordingMessages messages;
  ASSERT_TRUE(SetFromConfigFileBytes(target, RecordOf(GallerySettings()), "a.orv", messages));
  EXPECT_EQ(target.added, GallerySettings().added);
}

TEST(AddedSettings, MistakesAfterTheRecordNameTheirLineAndChangeNothing) {
  const std::string record = RecordOf(GallerySettings());
  const struct {
    std::string lines;
    std::string reason;
  } cases[] = {
      {"probeColumns=6\nprobeColumns=7\n",
       "a.orv, line 3 after the record: probeColumns is set on line 2 too"},
      {"probeColumns=6\r\n\r\noutputDir=/x\n",
       "a.orv, line 4 after the record: outputDir belongs in the record"},
      {"linksUseHeaderFont=1\n",
       "a.orv, line 2 after the record: linksUseHeaderFont is not kept in a .orv"},
      {"probeScale=9\n",
       "a.orv, line 2 after the record: probeScale takes a whole number from 1 to 5, not \"9\""},
      {"probe\n", "a.orv, line 2 after the record: expected NAME=VALUE"},
  };
  for (const auto& c : cases) {
    // The target is not at its defaults, so a reset before the mistake is found would show in the
    // last comparison.
    GallerySettings target = WithProbesChanged();
    RecordingMessages messages;
    const Result<ConfigLoaded> read =
        SetFromConfigFileBytes(target, record + "ORV-SETTINGS 1\n" + c.lines, "a.orv", messages);
    ASSERT_FALSE(read.ok()) << c.lines;
    EXPECT_EQ(read.reason(), c.reason);
    EXPECT_EQ(target, WithProbesChanged());
  }
}

TEST(AddedSettings, BothKindsOfFileKeepThem) {
  test::TempDir dir;
  const GallerySettings changed = WithProbesChanged();
  // The two names differ only in their extension, and each must bring back all the settings
  // through the same pair of calls.
  for (const std::string name : {"gallery.orv", "gallery.conf"}) {
    ASSERT_TRUE(WriteSettingsFile(changed, dir / name).ok()) << name;
    GallerySettings loaded;
    RecordingMessages messages;
    ASSERT_TRUE(ReadSettingsFile(loaded, dir / name, messages).ok()) << name;
    EXPECT_EQ(loaded, changed) << name;
  }
}

}  // namespace
}  // namespace orv
