/*
 * Covers the plain text form of the settings, with one NAME=VALUE line each, and the part of a
 * config file that follows the binary record. SettingsText writes the lines and SettingsFromText
 * reads them into new settings, or fails with a reason that names the source and, where one line
 * is at fault, its number. SetSettingFromAssignment handles a single line on an existing object.
 * The last test joins both formats: bytes after a record count as settings only when they start
 * with the marker line.
 */
#include "core/settings/SettingsText.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/settings/ConfigFile.h"
#include "support/RangedValues.h"
#include "support/RecordingMessages.h"

namespace orv {
namespace {

using namespace std::string_literals;

// Every setting away from its default; the texts hold what a line must escape or keep as it
// stands.
GallerySettings EverySettingChanged() {
  GallerySettings s;
  int n = 0;
  for (const SettingInfo& info : AllSettings()) {
    ++n;
    switch (info.kind) {
      case SettingKind::Text:
      case SettingKind::Number:
        // The general texts combine what could break a line format: spaces at both ends, an equals
        // sign, a backslash, both line break characters and a #. Numbers alternate between a minus
        // sign and a leading zero with a percent sign, such as -7 and 08%, because they have to
        // come back as typed.
        if (std::string ranged = test::RangedValue(info, *info.text(s), n); !ranged.empty()) {
          *info.text(s) = ranged;
        } else if (info.kind == SettingKind::Text) {
          *info.text(s) = " " + std::string(info.name) + "=a\\b\nc\r\n#" + std::to_string(n) + " ";
        } else {
          *info.text(s) = n % 2 ? "-" + std::to_string(n) : "0" + std::to_string(n) + "%";
        }
        break;
      case SettingKind::Flag:
      case SettingKind::Choice:
        *info.flag(s) = !*info.flag(s);
        break;
      case SettingKind::Colour:
        info.colour(s)->SetText(TextFromColour({static_cast<uint8_t>(n), 0x0c, 0xab}));
        break;
      case SettingKind::FontSize:
        *info.integer(s) = -n;
        break;
    }
  }
  return s;
}

TEST(SettingsText, ReadsBackEverySettingItWrites) {
  for (const GallerySettings& original : {GallerySettings(), EverySettingChanged()}) {
    const std::string text = SettingsText(original);
    const Result<GallerySettings> read = SettingsFromText(text, "g.conf");
    ASSERT_TRUE(read.ok()) << read.reason();
    // Compared without patching any member first, unlike the record tests: the text form also
    // carries linksUseHeaderFont and ORV's own settings.
    EXPECT_EQ(*read, original);
    // Writing what was read must give the same text again, so repeated saves don't change a file.
    EXPECT_EQ(SettingsText(*read), text);
  }
  // One line per setting, in the table's order.
  const std::string text = SettingsText(GallerySettings());
  EXPECT_TRUE(text.starts_with("outputDir=\nthumbDir=\nthumbsFile=\n"));
  // Line breaks inside values are escaped, so counting line ends counts settings. std::ssize is
  // signed, as is the result of std::count.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::ssize(AllSettings()));
}

TEST(SettingsText, ValuesAreEscapedOnlyForBackslashesAndLineBreaks) {
  GallerySettings s;
  // Holds a backslash followed by n as well as a real line break. Unless the backslash is doubled,
  // both would be written as \n and read back as a line break. The equals sign and the # need no
  // escape inside a value.
  s.pageSetup.extraText = "a=b \\n\n\r#x";
  const std::string text = SettingsText(s);
  EXPECT_NE(text.find("\nextraText=a=b \\\\n\\n\\r#x\n"), std::string::npos);
  // A backslash at the end or before any other letter is refused rather than kept as it stands.
  for (const char* bad : {"a\\", "a\\t", "\\x41"}) {
    EXPECT_FALSE(UnescapeSettingValue(bad).ok()) << bad;
  }
}

TEST(SettingsText, AFileWrittenByHandReadsAsMeant) {
  const std::string text =
      "\xEF\xBB\xBF# holiday gallery\r\n"
      "\r\n"
      "   # indented comment\n"
      "\t\n"
      "outputDir=/srv/www/holiday \r\n"
      "pageTitle=Caf\xE9 = good\n"  // windows-1252, as a Windows editor saves it
      "typeJpeg=on\n"
      "hrColour=A0B1C2";  // no line end at the end
  const Result<GallerySettings> read = SettingsFromText(text, "h.conf");
  ASSERT_TRUE(read.ok()) << read.reason();
  GallerySettings expected;
  // The space before the line end belongs to the value, but the carriage return doesn't. In the
  // title, only the first equals sign separates name from value.
  expected.paths.outputDir = "/srv/www/holiday ";
  expected.pageSetup.pageTitle = "Caf\xC3\xA9 = good";
  expected.paths.typeJpeg = true;
  expected.pageSetup.hrColour.SetText("A0B1C2");
  EXPECT_EQ(*read, expected);
}

TEST(SettingsText, EveryMistakeNamesItsLine) {
  const struct {
    std::string text;
    std::string reason;
  } cases[] = {
      {"root:x:0:0:root:/root:/bin/bash\n", "p.conf:1: expected NAME=VALUE"},
      {"# ok\nimageRows=3\nrows=3\n", "p.conf:3: unknown setting \"rows\""},
      {" imageRows=3\n", "p.conf:1: unknown setting \" imageRows\""},
      {"imageRows=3\n\nimageRows=4\n", "p.conf:3: imageRows is set on line 1 too"},
      {"typeJpg=yes\n", "p.conf:1: typeJpg takes 1/0, on/off or true/false, not \"yes\""},
      {"hrColour=#ffffff\n",
       "p.conf:1: hrColour takes six hexadecimal digits (RRGGBB) or nothing, not \"#ffffff\""},
      {"headerFontSize=big\n", "p.conf:1: headerFontSize takes an integer, not \"big\""},
      {"\n\nextraText=a\\tb\n",
       "p.conf:3: extraText: a backslash in the value must start \\\\, \\n or \\r"},
      {"outputDir=a\0b\n"s, "p.conf:1: a zero byte"},
      {std::string(kMaxSettingsTextBytes + 1, '#'),
       "p.conf: more than 1 MiB, too long for settings"},
  };
  for (const auto& c : cases) {
    const Result<GallerySettings> read = SettingsFromText(c.text, "p.conf");
    ASSERT_FALSE(read.ok()) << c.reason;
    EXPECT_EQ(read.reason(), c.reason);
  }
}

TEST(SettingsText, AnAssignmentSetsOneSetting) {
  GallerySettings s;
  // The value is unescaped as in a file, and only the first equals sign splits it, so a=b\nc
  // arrives with its equals sign and a real line break.
  ASSERT_TRUE(SetSettingFromAssignment(s, "extraText=a=b\\nc").ok());
  EXPECT_EQ(s.pageSetup.extraText, "a=b\nc");
  ASSERT_TRUE(SetSettingFromAssignment(s, "pageTitle=").ok());
  EXPECT_EQ(SetSettingFromAssignment(s, "noequals").reason(), "expected NAME=VALUE");
  // With an equals sign but nothing before it, the name is empty and therefore unknown, which is a
  // different mistake from a missing equals sign.
  EXPECT_EQ(SetSettingFromAssignment(s, "=1").reason(), "unknown setting \"\"");
  EXPECT_EQ(SetSettingFromAssignment(s, "typeGif=2").reason(),
            "typeGif takes 1/0, on/off or true/false, not \"2\"");
  // The refused "2" must leave the flag at its default.
  EXPECT_TRUE(s.paths.typeGif);
}

std::string Record(const GallerySettings& settings) {
  return ConfigFileBytes(settings).value();
}

// With no setting of ORV's own away from its default, a .orv is the record alone, and whatever
// follows a record is read as the record rules say unless it is the marker line.
TEST(ConfigFileTrailer, TheRecordStandsAloneAndOtherBytesAfterItAreIgnored) {
  GallerySettings s;
  s.paths.outputDir = "/srv";
  const std::string record = Record(s);
  ASSERT_EQ(record.size(), kConfigRecordSize);
  // wholeRecord is true for a record alone or one followed by the marker, which may end in a
  // carriage return or have no line end. The marker must match as a whole line: "ORV-SETTINGS 12"
  // begins with it but is treated like any other extra bytes. A short file is no whole record
  // either, yet it still loads, and outputDir survives the cut because it starts at offset 0.
  const struct {
    std::string bytes;
    bool wholeRecord;
  } cases[] = {
      {record, true},
      {record + "ORV-SETTINGS 1\n", true},
      {record + "ORV-SETTINGS 1\r\n# nothing set\n", true},
      {record + "ORV-SETTINGS 1", true},
      {record + "ORV-SETTINGS 2\nwhatever\n", false},
      {record + "ORV-SETTINGS 12\n", false},
      {record + std::string(100, '\x01'), false},
      {record.substr(0, 1000), false},
  };
  for (const auto& c : cases) {
    GallerySettings loaded;
    test::RecordingMessages messages;
    const Result<ConfigLoaded> read = SetFromConfigFileBytes(loaded, c.bytes, "x.orv", messages);
    ASSERT_TRUE(read.ok()) << read.reason();
    EXPECT_EQ(read->wholeRecord, c.wholeRecord) << c.bytes.size();
    EXPECT_EQ(loaded.paths.outputDir, "/srv");
  }
  GallerySettings loaded;
  test::RecordingMessages messages;
  EXPECT_EQ(
      SetFromConfigFileBytes(loaded, record + "ORV-SETTINGS 1\noutputDir=/x\n", "x.orv", messages)
          .reason(),
      "x.orv, line 2 after the record: outputDir belongs in the record");
  // The record before the faulty line sets outputDir to /srv, yet even that must not reach the
  // settings: a failed load changes nothing.
  EXPECT_EQ(loaded, GallerySettings());
}

}  // namespace
}  // namespace orv
