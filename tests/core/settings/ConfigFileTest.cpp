/*
 * Pins the binary config record byte by byte, and the file handling around it. Settings go into a
 * fixed-size record through FillConfigRecord or SaveConfigFile and come back through
 * SetFromConfigRecord or LoadConfigFile, with messages caught by RecordingMessages so their text,
 * caption and icon can be compared. The record tests cover layout, conversion of numbers, colours
 * and texts, and overflow; the file tests cover short, long, unreadable and unwritable files.
 * Offsets are written out as numbers, so moving a field in the table fails here even when saving
 * and loading still agree with each other.
 */
#include "core/settings/ConfigFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/platform/DirectoryListing.h"
#include "core/platform/FileSystem.h"
#include "core/settings/SettingsTable.h"
#include "support/RangedValues.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace orv {
namespace {

using test::RangedValue;
using test::RecordingMessages;
using test::TempDir;

// Shown when a loaded record has neither page-links flag on, as an all-zero record does. The load
// then turns Above on by itself.
const char kPageLinksMessage[] =
    "You must check where you want the page links to\nbe located, Above or Below the images.";

// Starts with 0xEE in every byte, so a byte that FillConfigRecord leaves unwritten, such as a text
// tail or an alignment gap, stands out against the zeros the comparisons expect.
ConfigRecord Fill(const GallerySettings& settings) {
  ConfigRecord record;
  record.fill(0xEE);
  EXPECT_FALSE(FillConfigRecord(settings, record).has_value());
  return record;
}

// Loads into newly made settings, so whatever the record has no field for comes back at its
// default. A test that needs earlier values to survive has to call SetFromConfigRecord on its own
// object.
GallerySettings Load(const ConfigRecord& record, RecordingMessages& messages) {
  GallerySettings settings;
  SetFromConfigRecord(settings, record, messages);
  return settings;
}

// The length is passed explicitly, so zero bytes are kept instead of ending the string.
std::string Bytes(const ConfigRecord& record) {
  return std::string(reinterpret_cast<const char*>(record.data()), record.size());
}

// Writes no terminating zero: the text ends where it should only if the next byte is already zero,
// and some tests run past a field on purpose. Nothing checks the bounds, so offset plus length
// must stay inside the record.
void PutText(ConfigRecord& record, int offset, std::string_view text) {
  std::memcpy(record.data() + offset, text.data(), text.size());
}

// Puts the lowest byte first whatever the host's byte order: 120 becomes 78 00 00 00 in
// hexadecimal.
void PutInt32(ConfigRecord& record, int offset, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    record[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The settings at a value other than their default, each distinct from its neighbours so that a
// field written into the wrong place shows.
GallerySettings EverySettingChanged() {
  GallerySettings settings;
  // Counts from 1 in table order and goes into the texts, numbers and colours, which is what makes
  // neighbouring fields differ.
  int n = 0;
  for (const SettingInfo& info : AllSettings()) {
    ++n;
    switch (info.kind) {
      case SettingKind::Text:
      case SettingKind::Number:
        // An empty result from RangedValue sends the setting on to the general values, which are
        // sized for their fields. Nine letters of the name and a two-digit counter make 11
        // characters, so even the 12-byte thumbPrefix has room for its zero. 100 + n stays within
        // one byte for the table's 90 settings, and 70000 + n needs more than 16 bits, so an
        // integer cut short would show.
        if (std::string ranged = RangedValue(info, *info.text(settings), n); !ranged.empty()) {
          *info.text(settings) = ranged;
        } else if (info.kind == SettingKind::Text) {
          *info.text(settings) = std::string(info.name.substr(0, 9)) + std::to_string(n);
        } else {
          *info.text(settings) =
              std::to_string(info.field == FieldKind::Uint8 ? 100 + n : 70000 + n);
        }
        break;
      case SettingKind::Flag:
      case SettingKind::Choice:
        *info.flag(settings) = !*info.flag(settings);
        break;
      case SettingKind::Colour:
        // The counter is the red part, so a colour at position 5 becomes 0580AB and no two colours
        // match.
        info.colour(settings)->SetText(TextFromColour({static_cast<uint8_t>(n), 0x80, 0xab}));
        break;
      case SettingKind::FontSize:
        *info.integer(settings) = 3;
        break;
    }
  }
  // The page-links rule keeps one of the two on; keep this set stable under a load.
  settings.pageSetup.pageLinksAbove = false;
  settings.pageSetup.pageLinksBelow = true;
  return settings;
}

TEST(ConfigRecordLayout, FieldsCoverTheRecordWithOnlyTheAlignmentBytesLeft) {
  std::vector<int> owner(kConfigRecordSize, 0);
  for (const SettingInfo& info : AllSettings()) {
    if (info.field == FieldKind::None)
      continue;
    // Counts the fields that claim each byte: zero is a gap, more than one an overlap.
    for (int i = 0; i < info.width; ++i)
      ++owner[info.offset + i];
  }
  std::vector<int> unowned;
  for (int i = 0; i < static_cast<int>(kConfigRecordSize); ++i) {
    EXPECT_LE(owner[i], 1) << "two fields share byte " << i;
    if (owner[i] == 0)
      unowned.push_back(i);
  }
  // Each gap ends at a four-byte number whose offset is a multiple of four: 2085 to 2087 before
  // startNumber at 2088, 2095 before cellWidth at 2096, 2222 and 2223 before headerWidth at 2224,
  // and 2255 before linksWidth at 2256. A field added in one of these gaps has to be taken off the
  // list.
  EXPECT_EQ(unowned, (std::vector<int>{2085, 2086, 2087, 2095, 2222, 2223, 2255}));
}

TEST(ConfigRecord, DefaultsGiveTheseExactBytes) {
  // Zeroed first, so whatever isn't set below must be zero in the filled record too: empty texts,
  // flags that are off, text tails and the alignment gaps.
  ConfigRecord expected{};
  expected[1300] = 1;             // typeJpg
  expected[1302] = 1;             // typeGif
  expected[1303] = 4;             // imageRows
  expected[1304] = 4;             // imageCols
  PutInt32(expected, 2088, 1);    // startNumber
  PutInt32(expected, 2096, 120);  // cellWidth
  PutInt32(expected, 2100, 120);  // cellHeight
  PutText(expected, 2125, "000000");
  PutText(expected, 2132, "Times New Roman");
  PutInt32(expected, 2196, 6);   // headerFontSize
  expected[2204] = 1;            // pageLinksAbove
  expected[2220] = 1;            // openImageInNewWindow
  PutInt32(expected, 2224, 75);  // headerWidth
  PutInt32(expected, 2256, 50);  // linksWidth
  expected[4088] = 2;            // hrSize
  expected[4089] = 50;           // hrWidth
  expected[4371] = 1;            // galleryView
  expected[4372] = 1;            // bannerFullLength
  expected[4373] = 1;            // bannerResizable
  expected[4374] = 1;            // contentsResizable
  EXPECT_EQ(Bytes(Fill(GallerySettings())), Bytes(expected));
}

TEST(ConfigRecord, ChosenValuesLandAtTheirOffsets) {
  GallerySettings s;
  s.paths.outputDir = "/srv/www";
  s.paths.thumbsFile = "/home/a/list.txt";
  s.paths.useThumbsFile = true;
  s.paths.thumbPrefix = "tn_";
  s.pageSetup.startNumber = "-3";
  s.pageSetup.headerPadding = "300";
  s.pageSetup.headerFontBold = true;
  s.pageSetup.headerFontItalic = true;
  s.pageSetup.headerFontColour.SetText("ff8000");
  s.pageSetup.extraText = "line 1\nline 2";
  s.pageSetup.hrColour.SetText("00FF00");
  s.imageLayout.cellWidth = "0x10";
  s.imageLayout.galleryView = false;
  s.linksScripts.linksWidth = "50%";
  s.linksScripts.linksCellBgColour.SetText("0102AB");
  s.linksScripts.imagesHrefFile = "/snippets/href.txt";
  const ConfigRecord r = Fill(s);

  // Takes the full width instead of stopping at the first zero, so terminators and padding are
  // compared as well. Expected strings with zeros in them need an explicit length for the same
  // reason.
  const auto text = [&](int offset, int width) {
    return std::string(reinterpret_cast<const char*>(r.data() + offset), width);
  };
  EXPECT_EQ(text(0, 10), std::string("/srv/www\0\0", 10));
  EXPECT_EQ(text(4392, 17), std::string("/home/a/list.txt\0", 17));
  EXPECT_EQ(r[4391], 1);
  EXPECT_EQ(text(4359, 12), std::string("tn_\0\0\0\0\0\0\0\0\0", 12));
  EXPECT_EQ(text(2088, 4), "\xFD\xFF\xFF\xFF");  // -3, little-endian
  EXPECT_EQ(r[2228], 44);                        // 300 keeps its low byte
  EXPECT_EQ(r[2201], 1);                         // bold
  EXPECT_EQ(r[2200], 1);                         // italic
  EXPECT_EQ(text(2125, 7), std::string("ff8000\0", 7));
  EXPECT_EQ(text(2281, 14), std::string("line 1\nline 2\0", 14));
  EXPECT_EQ(text(4090, 7), std::string("00FF00\0", 7));
  EXPECT_EQ(text(2096, 4), std::string("\0\0\0\0", 4));  // atoi("0x10") is 0
  EXPECT_EQ(r[4371], 0);
  // The percent sign ends the number, so "50%" is stored as 50, which is 0x32.
  EXPECT_EQ(text(2256, 4), std::string("\x32\0\0\0", 4));
  EXPECT_EQ(text(4382, 7), std::string("0102AB\0", 7));
  EXPECT_EQ(text(4099, 19), std::string("/snippets/href.txt\0", 19));
}

TEST(ConfigRecord, DefaultsAndChangedSettingsComeBackUnchanged) {
  const GallerySettings defaults;
  const GallerySettings changed = EverySettingChanged();
  // If the two were equal, the second round of the loop would only repeat the first.
  ASSERT_NE(changed, defaults);
  for (const GallerySettings& original : {defaults, changed}) {
    RecordingMessages messages;
    GallerySettings loaded = Load(Fill(original), messages);
    // Both sets have one page-links flag on, so the load has nothing to correct and stays silent.
    EXPECT_TRUE(messages.shown.empty());
    // linksUseHeaderFont is not stored: it keeps whatever the loading object held.
    EXPECT_FALSE(loaded.linksScripts.linksUseHeaderFont);
    loaded.linksScripts.linksUseHeaderFont = original.linksScripts.linksUseHeaderFont;
    // Nor are ORV's own settings: the record alone has no field for them.
    loaded.added = original.added;
    EXPECT_EQ(loaded, original);
  }
}

// Loads over an object that already holds other values, which the Load helper can't show. The
// counts have no field in the record and aren't worked out again from the loaded texts: imageRows
// becomes "2" while rowCount stays 9.
TEST(ConfigRecord, LoadKeepsLinksUseHeaderFontAndTheCounts) {
  GallerySettings target;
  target.linksScripts.linksUseHeaderFont = true;
  target.imageLayout.rowCount = 9;
  target.imageLayout.colCount = 1;
  GallerySettings saved;
  saved.imageLayout.imageRows = "2";
  RecordingMessages messages;
  SetFromConfigRecord(target, Fill(saved), messages);
  EXPECT_TRUE(target.linksScripts.linksUseHeaderFont);
  EXPECT_EQ(target.imageLayout.imageRows, "2");
  EXPECT_EQ(target.imageLayout.rowCount, 9);
  EXPECT_EQ(target.imageLayout.colCount, 1);
}

// The record holds the number, not what was typed, so leading zeros and anything after the digits
// are lost, and text without digits gives 0. A one-byte field keeps the value modulo 256: 300
// gives 300 - 256 = 44, and -1 gives 255. A four-byte field stops at its limit instead of
// wrapping, so 99999999999 gives 2147483647.
TEST(ConfigRecord, NumbersComeBackAsTheirStoredValue) {
  struct Case {
    const char* setting;
    const char* typed;
    const char* loaded;
  };
  const Case cases[] = {
      {"startNumber", "007", "7"},
      {"headerPadding", "300", "44"},
      {"linksWidth", "50%", "50"},
      {"hrSize", "thick", "0"},
      {"startNumber", "-12", "-12"},
      {"hrWidth", "-1", "255"},
      {"cellWidth", "99999999999", "2147483647"},
  };
  for (const Case& c : cases) {
    const SettingInfo* info = FindSetting(c.setting);
    ASSERT_NE(info, nullptr) << c.setting;
    GallerySettings s;
    *info->text(s) = c.typed;
    RecordingMessages messages;
    GallerySettings loaded = Load(Fill(s), messages);
    EXPECT_EQ(SettingValueText(*info, loaded), c.loaded) << c.setting << " typed as " << c.typed;
  }
}

// A colour's field holds only its text, so the load has to work out the display colour again.
// Letter case survives as typed: 00ff00 doesn't come back as 00FF00.
TEST(ConfigRecord, ColoursComeBackWithTheirDisplayColours) {
  GallerySettings s;
  s.pageSetup.pageBgColour.SetText("FF0000");
  s.imageLayout.imageBorderDark.SetText("00ff00");
  s.linksScripts.linksBorderLight.SetText("0000FF");
  s.pageSetup.headerFontColour.SetText("808080");
  RecordingMessages messages;
  const GallerySettings loaded = Load(Fill(s), messages);
  EXPECT_EQ(loaded.pageSetup.pageBgColour.display(), (Rgb{255, 0, 0}));
  EXPECT_EQ(loaded.imageLayout.imageBorderDark.text(), "00ff00");
  EXPECT_EQ(loaded.imageLayout.imageBorderDark.display(), (Rgb{0, 255, 0}));
  EXPECT_EQ(loaded.linksScripts.linksBorderLight.display(), (Rgb{0, 0, 255}));
  EXPECT_EQ(loaded.pageSetup.headerFontColour.display(), (Rgb{128, 128, 128}));
  // Empty ones stay empty and show the button face.
  EXPECT_EQ(loaded.pageSetup.hrColour.text(), "");
  EXPECT_FALSE(loaded.pageSetup.hrColour.display().has_value());
}

TEST(ConfigRecord, ColourTextsNotWrittenByUsShowTheButtonFaceOrBlack) {
  ConfigRecord r = Fill(GallerySettings());
  // Three letters over an empty field: the zeros after them end the text. The text is kept as it
  // stands although it gives no colour.
  PutText(r, 2104, "xyz");                       // pageBgColour
  // An empty font colour still displays black, whereas an empty colour of the other role displays
  // none.
  std::memset(r.data() + 2125, 0, 7);            // headerFontColour, as in a short file
  // Fills all seven bytes, so the reader has to stop at the field's width and not look further for
  // a zero.
  PutText(r, 2206, std::string("12345678", 7));  // no terminating zero
  RecordingMessages messages;
  const GallerySettings loaded = Load(r, messages);
  EXPECT_EQ(loaded.pageSetup.pageBgColour.text(), "xyz");
  EXPECT_FALSE(loaded.pageSetup.pageBgColour.display().has_value());
  EXPECT_EQ(loaded.pageSetup.headerFontColour.text(), "");
  EXPECT_EQ(loaded.pageSetup.headerFontColour.display(), Rgb{});
  EXPECT_EQ(loaded.imageLayout.imageTableBgColour.text(), "1234567");
}

TEST(ConfigRecord, TextsWithoutZeroEndAtTheirFieldAndAnyNonZeroFlagIsOn) {
  ConfigRecord r = Fill(GallerySettings());
  // Of these sixteen letters, twelve fill thumbPrefix from 4359 to 4370. The M lands on
  // galleryView at 4371, and O, R and E on the three flags after it, until the O is overwritten
  // with 2 below.
  PutText(r, 4359, "abcdefghijklMORE");  // thumbPrefix runs into galleryView and beyond
  r[1301] = 0x80;                        // typeJpeg
  r[4372] = 2;                           // bannerFullLength
  RecordingMessages messages;
  const GallerySettings loaded = Load(r, messages);
  EXPECT_EQ(loaded.paths.thumbPrefix, "abcdefghijkl");
  EXPECT_TRUE(loaded.paths.typeJpeg);
  EXPECT_TRUE(loaded.imageLayout.galleryView);  // the 'M' of the overrun
  EXPECT_TRUE(loaded.imageLayout.bannerFullLength);
}

TEST(ConfigRecord, Windows1252TextsAreConverted) {
  ConfigRecord r{};
  // 0xE9 followed by a space isn't valid UTF-8, so the text is taken as windows-1252, where 0x80
  // is the euro sign. The other text in the same record is valid UTF-8 and stays as it is, so the
  // choice is made for each text and not once for the record.
  PutText(r, 1825, "Caf\xE9 \x80 5");  // pageTitle from a Windows machine
  PutText(r, 1305, "Caf\xC3\xA9");     // already UTF-8: kept
  RecordingMessages messages;
  const GallerySettings loaded = Load(r, messages);
  EXPECT_EQ(loaded.pageSetup.pageTitle, "Caf\xC3\xA9 \xE2\x82\xAC 5");
  EXPECT_EQ(loaded.pageSetup.headerText, "Caf\xC3\xA9");
}

TEST(ConfigRecord, EveryTextThatFillsItsFieldIsRefusedAndNothingIsFilled) {
  for (const SettingInfo& info : AllSettings()) {
    if (info.field != FieldKind::Text && info.field != FieldKind::Colour)
      continue;
    GallerySettings s;
    // The last byte of a field is reserved for the terminating zero, so width - 1 characters fit
    // and width characters don't. The 12-byte thumbPrefix therefore saves at most 11, though a
    // load accepts 12.
    const std::string fits(info.width - 1, 'a');
    const std::string tooLong(info.width, 'a');
    ConfigRecord r;
    if (info.kind == SettingKind::Colour) {
      info.colour(s)->SetText(tooLong);
    } else {
      *info.text(s) = fits;
      EXPECT_FALSE(FillConfigRecord(s, r).has_value()) << info.name;
      *info.text(s) = tooLong;
    }
    // A non-zero start shows that a refusal clears the record rather than leaving it alone. Fields
    // that would have fitted are zero too, so no half-filled record comes out.
    r.fill(0xEE);
    const std::optional<FieldOverflow> overflow = FillConfigRecord(s, r);
    ASSERT_TRUE(overflow.has_value()) << info.name;
    EXPECT_EQ(overflow->settingName, info.name);
    EXPECT_EQ(overflow->fieldBytes, info.width);
    EXPECT_TRUE(std::all_of(r.begin(), r.end(), [](uint8_t b) { return b == 0; })) << info.name;
  }
}

TEST(ConfigFile, SavesAndLoadsTheRecord) {
  TempDir dir;
  const std::string path = dir / "gallery.orv";
  const GallerySettings changed = EverySettingChanged();
  RecordingMessages messages;
  ASSERT_TRUE(SaveConfigFile(changed, path, messages));
  // The record, then ORV's own settings that are not at their default.
  const std::string saved = TempDir::Read(path);
  // The first part of the file has to equal the bare record, whatever follows it.
  EXPECT_EQ(saved.substr(0, kConfigRecordSize), Bytes(Fill(changed)));
  // The marker begins right where the record ends, and 15 is its length with the line end. It is
  // written here because EverySettingChanged also moves ORV's own settings off their defaults.
  EXPECT_EQ(saved.substr(kConfigRecordSize, 15), "ORV-SETTINGS 1\n");
  GallerySettings loaded;
  ASSERT_TRUE(LoadConfigFile(loaded, path, messages));
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(loaded.pageSetup, changed.pageSetup);
  EXPECT_EQ(loaded.imageLayout, changed.imageLayout);
}

TEST(ConfigFile, EmptyFileLoadsAsAZeroRecord) {
  TempDir dir;
  const std::string path = dir.Write("empty.orv", "");
  // Starts away from the defaults, so a zero or empty value found below must have been written by
  // the load.
  GallerySettings s = EverySettingChanged();
  s.linksScripts.linksUseHeaderFont = true;
  RecordingMessages messages;
  ASSERT_TRUE(LoadConfigFile(s, path, messages));
  // With every byte zero, both page-links flags are off, and that is the only thing the load
  // reports.
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, kPageLinksMessage);
  EXPECT_EQ(messages.shown[0].caption, "Information");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);

  for (const SettingInfo& info : AllSettings()) {
    // Without a field there is no zero byte to read, so the table loop says nothing about these
    // settings.
    if (info.field == FieldKind::None)
      continue;
    std::string expected;
    switch (info.kind) {
      case SettingKind::Text:
      case SettingKind::Colour:
        expected = "";
        break;
      case SettingKind::Number:
      case SettingKind::FontSize:
        expected = "0";
        break;
      case SettingKind::Flag:
      case SettingKind::Choice:
        // The page-links rule has switched this one flag on; the other flags keep the zero from
        // the record.
        expected = info.name == "pageLinksAbove" ? "1" : "0";
        break;
    }
    EXPECT_EQ(SettingValueText(info, s), expected) << info.name;
  }
  EXPECT_FALSE(s.imageLayout.galleryView);       // Frame View
  EXPECT_FALSE(s.imageLayout.bannerFullLength);  // Contents Full Length
  EXPECT_TRUE(s.linksScripts.linksUseHeaderFont);
  EXPECT_EQ(s.pageSetup.headerFontColour.display(), Rgb{});
  EXPECT_FALSE(s.pageSetup.pageBgColour.display().has_value());
}

TEST(ConfigFile, OnlyTheFirstRecordOfALongerFileIsRead) {
  TempDir dir;
  GallerySettings s;
  s.paths.outputDir = "/first";
  const std::string record = Bytes(Fill(s));
  // The added bytes don't form the marker line, so they are ignored and the load still succeeds.
  const std::string path = dir.Write("long.orv", record + std::string(1000, '\x01'));
  GallerySettings loaded;
  RecordingMessages messages;
  ASSERT_TRUE(LoadConfigFile(loaded, path, messages));
  EXPECT_EQ(loaded, s);

  // A truncated file keeps what it holds; the rest reads as zero.
  const std::string shortPath = dir.Write("short.orv", record.substr(0, 1303));
  // Cut to 1303 bytes, the file still has typeGif at 1302 but no longer imageRows at 1303. That
  // one reads as 0, not as its default of 4, because a load replaces each stored setting and never
  // falls back to defaults.
  ASSERT_TRUE(LoadConfigFile(loaded, shortPath, messages));
  EXPECT_EQ(loaded.paths.outputDir, "/first");
  EXPECT_TRUE(loaded.paths.typeGif);
  EXPECT_EQ(loaded.imageLayout.imageRows, "0");
}

TEST(ConfigFile, UnreadableFileGivesAMessageAndChangesNothing) {
  TempDir dir;
  // A missing file and a folder are two different failures, but both must end in one message that
  // names the path.
  for (const std::string& path : {dir / "missing.orv", dir.MakeDir("folder.orv")}) {
    GallerySettings s = EverySettingChanged();
    RecordingMessages messages;
    EXPECT_FALSE(LoadConfigFile(s, path, messages));
    // EverySettingChanged builds the same values on each call, so a second call stands for the
    // settings before the load.
    EXPECT_EQ(s, EverySettingChanged());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Error");
    EXPECT_NE(messages.shown[0].text.find(path), std::string::npos);
  }
}

TEST(ConfigFile, OverlongTextIsReportedAndNothingIsWritten) {
  TempDir dir;
  const std::string path = dir / "new.orv";
  const std::string old = dir.Write("old.orv", "previous bytes");
  GallerySettings s;
  // Each text is one byte too long, since the fields have 260 and 1024 bytes and one of those is
  // for the zero. A save reports only the first overflow in table order, so extraText is named
  // only once outputDir has been cleared.
  s.paths.outputDir = std::string(260, 'd');
  s.pageSetup.extraText = std::string(1024, 'x');
  for (const std::string& target : {path, old}) {
    RecordingMessages messages;
    EXPECT_FALSE(SaveConfigFile(s, target, messages));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "The setting outputDir is too long to save: its field holds 259 bytes.");
    EXPECT_EQ(messages.shown[0].caption, "Error");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
  }
  // The lengths have to be checked before the target is touched: a refused save must neither
  // create a new file nor cut an old one short.
  EXPECT_FALSE(PathExists(path));
  EXPECT_EQ(TempDir::Read(old), "previous bytes");
  s.paths.outputDir.clear();
  RecordingMessages messages;
  EXPECT_FALSE(SaveConfigFile(s, path, messages));
  EXPECT_EQ(messages.Texts(),
            std::vector<std::string>{"The setting extraText is too long to save: its field holds "
                                     "1023 bytes."});
}

TEST(ConfigFile, FailedSaveLeavesTheOldFileIntact) {
  TempDir dir;
  const std::string locked = dir.MakeDir("locked");
  const std::string old = dir.Write("locked/gallery.orv", "old settings");
  const std::string folder = dir.MakeDir("folder.orv");
  dir.Write("folder.orv/inside", "kept");
  // Without write permission on the folder, entries in it can't be created, renamed or removed, so
  // a save that needs a new file there has to fail.
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  // ASSERT_EQ returns only from the lambda, so one failing case doesn't stop the cases after it.
  // The reason is the system's error text, which must follow the path in the message.
  const auto refused = [](const std::string& path, const std::string& reason) {
    RecordingMessages messages;
    EXPECT_FALSE(SaveConfigFile(GallerySettings(), path, messages)) << path;
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Couldn't open config file for writing.\n" + path + ": " + reason);
    EXPECT_EQ(messages.shown[0].caption, "Error");
    // No icon here, unlike the message for an overlong text, which has the Error icon.
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
  };
  refused(folder, "Is a directory");
  refused(dir / "no/such/dir/gallery.orv", "No such file or directory");
  // Mode bits don't hold back root, so under a root account this save could succeed. That is why
  // this case alone goes through AsUnprivilegedUser.
  test::AsUnprivilegedUser({dir.path()}, [&] { refused(old, "Permission denied"); });
  ::chmod(locked.c_str(), 0755);
  EXPECT_EQ(TempDir::Read(old), "old settings");
  EXPECT_EQ(TempDir::Read(folder + "/inside"), "kept");
  // Missing parent folders must not be created on the way to a failed save.
  EXPECT_FALSE(PathExists(dir / "no"));
  // No temporary file is left behind.
  EXPECT_EQ(ListDirectory(dir.path())->size(), 2u);
  // Only gallery.orv may be left in here; the two entries counted above are locked and folder.orv.
  EXPECT_EQ(ListDirectory(locked)->size(), 1u);
}

}  // namespace
}  // namespace orv
