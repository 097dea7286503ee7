#include <algorithm>
#include "core/options/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/platform/FileSystem.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace orv {
namespace {

using test::TempDir;

IniOptions Paths(std::string editor, std::string creator) {
  IniOptions options;
  options.imageEditorPath = std::move(editor);
  options.thumbnailCreatorPath = std::move(creator);
  return options;
}

TEST(IniFile, PathIsInTheGivenDirectory) {
  EXPECT_EQ(MakeIniPath("/home/u/g"), "/home/u/g/orv.ini");
}

TEST(IniFile, NewFileHasExactlyTheSectionAndBothKeys) {
  TempDir dir;
  const std::string path = dir / "orv.ini";
  ASSERT_TRUE(WriteOptions(path, Paths("/usr/bin/gimp", "/opt/thumbs")));
  EXPECT_EQ(TempDir::Read(path), "[Options]\r\neditor=/usr/bin/gimp\r\ncreator=/opt/thumbs\r\n");
  EXPECT_EQ(ReadOptions(path), Paths("/usr/bin/gimp", "/opt/thumbs"));

  // Empty paths are written as keys with empty values.
  ASSERT_TRUE(WriteOptions(path, IniOptions{}));
  EXPECT_EQ(TempDir::Read(path), "[Options]\r\neditor=\r\ncreator=\r\n");
  EXPECT_EQ(ReadOptions(path), IniOptions{});
}

TEST(IniFile, MissingFileSectionOrKeysReadAsEmpty) {
  TempDir dir;
  EXPECT_EQ(ReadOptions(dir / "none.ini"), IniOptions{});
  EXPECT_EQ(ReadOptions(dir.Write("other.ini", "[Other]\neditor=x\n")), IniOptions{});
  EXPECT_EQ(ReadOptions(dir.Write("half.ini", "[Options]\ncreator=c\n")), Paths("", "c"));
  EXPECT_EQ(ReadOptions(dir.Write("empty.ini", "")), IniOptions{});
  EXPECT_EQ(ReadOptions(dir.MakeDir("dir.ini")), IniOptions{});
}

TEST(IniFile, ReadsTheWayTheWindowsProfileFunctionsDo) {
  TempDir dir;
  struct Case {
    const char* content;
    std::string editor, creator;
  };
  const Case cases[] = {
      // Names compare without regard to case; blanks around names and values are dropped.
      {"[OPTIONS]\r\nEditor=/a\r\nCREATOR=/b\r\n", "/a", "/b"},
      {"  [ options ]  \n  editor  =  /my editor  \n\tcreator\t=\t/c\t\n", "/my editor", "/c"},
      // Keys of other sections, before any section and in comments do not count.
      {"editor=/top\n[Other]\neditor=/other\n[Options]\n;editor=/comment\ncreator=/c\n", "", "/c"},
      // The first section of the name and the first key of the name win.
      {"[Options]\neditor=/first\neditor=/second\n[Options]\neditor=/third\ncreator=/x\n", "/first",
       ""},
      // Only the first equals sign splits; a line without one is no key.
      {"[Options]\neditor\neditor=/a=b\ncreator=\n", "/a=b", ""},
      // A last line without a line end still counts.
      {"[Options]\ncreator=/last", "", "/last"},
      // One pair of matching quotes around a value is dropped, after the blanks around it; blanks
      // inside the quotes stay.
      {"[Options]\neditor=\"/usr/bin/gimp\"\ncreator = ' /my c ' \n", "/usr/bin/gimp", " /my c "},
      {"[Options]\neditor=\"\"/q\"\"\ncreator=\"\"\n", "\"/q\"", ""},
      // Quotes that do not pair up around the whole value stay.
      {"[Options]\neditor=\"/a'\ncreator=\"\n", "\"/a'", "\""},
      {"[Options]\neditor=\"/a\" b\ncreator=/c\"\n", "\"/a\" b", "/c\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadOptions(dir.Write("orv.ini", c.content)), Paths(c.editor, c.creator))
        << c.content;
  }
}

TEST(IniFile, LongValuesAreCutTo259Characters) {
  TempDir dir;
  const std::string longPath = "/" + std::string(300, 'p');
  const std::string path = dir / "orv.ini";
  ASSERT_TRUE(WriteOptions(path, Paths(longPath, std::string(259, 'c'))));
  // Written whole, cut when read.
  EXPECT_NE(TempDir::Read(path).find(longPath), std::string::npos);
  const IniOptions read = ReadOptions(path);
  EXPECT_EQ(read.imageEditorPath, longPath.substr(0, 259));
  EXPECT_EQ(read.thumbnailCreatorPath, std::string(259, 'c'));

  // The quotes do not count towards the 259.
  const std::string quoted = "\"" + std::string(259, 'q') + "\"";
  ASSERT_TRUE(WriteOptions(path, Paths(quoted, "\"" + longPath + "\"")));
  EXPECT_EQ(ReadOptions(path), Paths(std::string(259, 'q'), longPath.substr(0, 259)));
}

TEST(IniFile, WriteKeepsEverythingElseOfTheFile) {
  TempDir dir;
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      // Existing keys are updated in place, whatever their case and blanks.
      {"; my tools\n[Window]\nx=1\n\n[options]\nCreator = /old/c\nfoo=bar\n EDITOR=/old/e\n\n"
       "[Last]\ny=2",
       "; my tools\n[Window]\nx=1\n\n[options]\ncreator=/c\nfoo=bar\neditor=/e\n\n[Last]\ny=2"},
      // Missing keys go at the end of the section, before the blank lines that end it.
      {"[Options]\r\nfoo=bar\r\n\r\n[Other]\r\nk=v\r\n",
       "[Options]\r\nfoo=bar\r\neditor=/e\r\ncreator=/c\r\n\r\n[Other]\r\nk=v\r\n"},
      {"[Options]\ncreator=/old", "[Options]\ncreator=/c\r\neditor=/e\r\n"},
      // A missing section is added at the end.
      {"[Other]\nk=v", "[Other]\nk=v\r\n[Options]\r\neditor=/e\r\ncreator=/c\r\n"},
      {"\n", "\n[Options]\r\neditor=/e\r\ncreator=/c\r\n"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.Write("orv.ini", c.before);
    ASSERT_TRUE(WriteOptions(path, Paths("/e", "/c"))) << c.before;
    EXPECT_EQ(TempDir::Read(path), c.after) << c.before;
    EXPECT_EQ(ReadOptions(path), Paths("/e", "/c")) << c.before;
  }
}

TEST(IniFile, RefusesWhatItCannotWriteAndKeepsTheOldFile) {
  TempDir dir;
  const std::string path = dir.Write("orv.ini", "[Options]\neditor=/keep\n");
  // A line feed in a value would make a line of its own, such as another key.
  EXPECT_FALSE(WriteOptions(path, Paths("/x\ncreator=/evil", "")));
  // Its directory cannot be made where a file stands in the way.
  const Status blocked = WriteOptions(dir / "orv.ini/orv/orv.ini", Paths("/e", "/c"));
  EXPECT_FALSE(blocked);
  EXPECT_EQ(blocked.systemError(), ENOTDIR);
  EXPECT_EQ(TempDir::Read(path), "[Options]\neditor=/keep\n");

  ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
  test::AsUnprivilegedUser({dir.path()}, [&] {
    const Status unreadable = WriteOptions(path, Paths("/e", "/c"));
    EXPECT_FALSE(unreadable);
    EXPECT_EQ(unreadable.reason(), "Permission denied");
  });
  ::chmod(path.c_str(), 0600);
  EXPECT_EQ(TempDir::Read(path), "[Options]\neditor=/keep\n");
}

// Every key of the table: a fresh file reads as its defaults, and each key reads back what a write
// gave it, in its own section, among lines of other sections and keys that stay as they were.
TEST(IniFile, EveryKeyReadsBackWhatAWriteGaveIt) {
  const IniOptions defaults;
  EXPECT_EQ(ParseOptions(""), defaults);
  IniOptions chosen;
  for (const IniKey& key : AllIniKeys()) {
    EXPECT_EQ(IniValueText(key, defaults), key.defaultValue) << key.key;
    const std::string value = key.kind == IniKind::Text      ? "/chosen/" + std::string(key.key)
                              : key.kind == IniKind::Integer ? std::to_string(-key.limit)
                              : key.defaultValue == "1"      ? "0"
                                                             : "1";
    ASSERT_TRUE(SetIniValue(key, chosen, value)) << key.key;
    ASSERT_NE(IniValueText(key, chosen), key.defaultValue) << key.key;
  }
  const std::string others = "; mine\n[Elsewhere]\nk=v\n\n";
  const Result<std::string> written = UpdateOptions(others, chosen);
  ASSERT_TRUE(written.ok());
  EXPECT_TRUE(written->starts_with(others));
  EXPECT_EQ(ParseOptions(*written), chosen);
  for (const IniKey& key : AllIniKeys()) {
    const std::string line =
        "\r\n" + std::string(key.key) + "=" + IniValueText(key, chosen) + "\r\n";
    const size_t section = written->find("[" + std::string(key.section) + "]\r\n");
    ASSERT_NE(section, std::string::npos) << key.key;
    EXPECT_NE(written->find(line, section), std::string::npos) << key.key;
  }
  EXPECT_EQ(UpdateOptions(*written, chosen).value(), *written) << "a second write changes nothing";
}

TEST(IniFile, EveryTextKeyIsCutToItsLimitWhenRead) {
  for (const IniKey& key : AllIniKeys()) {
    if (key.kind != IniKind::Text)
      continue;
    IniOptions options;
    const std::string longer(static_cast<size_t>(key.limit) + 5, 'x');
    *key.text(options) = longer;
    const std::string written = UpdateOptions("", options).value();
    EXPECT_NE(written.find(longer), std::string::npos) << key.key << ": written whole";
    IniOptions read = ParseOptions(written);
    EXPECT_EQ(*key.text(read), longer.substr(0, static_cast<size_t>(key.limit))) << key.key;
  }
}

// Numbers and flags, as rows of those kinds read them: bound to an int and a flag of the test.
TEST(IniFile, NumbersAndFlagsTakeOnlyWhatTheirKindAllows) {
  static int number = 0;
  static bool flag = false;
  const IniKey width{"Window",
                     "width",
                     IniKind::Integer,
                     "640",
                     10000,
                     nullptr,
                     [](IniOptions&) { return &number; }};
  const IniKey maximized{"Window", "maximized", IniKind::Flag, "0",
                         0,        nullptr,     nullptr,       [](IniOptions&) { return &flag; }};
  IniOptions options;
  const struct {
    const IniKey& key;
    const char* text;
    bool taken;
    const char* after;
  } cases[] = {
      {width, "800", true, "800"},       {width, "-10000", true, "-10000"},
      {width, "10001", false, "-10000"}, {width, "12px", false, "-10000"},
      {width, "", false, "-10000"},      {maximized, "1", true, "1"},
      {maximized, "yes", false, "1"},    {maximized, "0", true, "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SetIniValue(c.key, options, c.text), c.taken) << c.key.key << "=" << c.text;
    EXPECT_EQ(IniValueText(c.key, options), c.after) << c.key.key << "=" << c.text;
  }
}

// The places of the windows and the recent files come into the file once they hold something;
// the Options dialog's keys alone make a file of its section and its two keys.
TEST(IniFile, KeysOfORVsOwnAreWrittenOnceTheyHoldSomething) {
  IniOptions options;
  options.imageEditorPath = "/usr/bin/gimp";
  EXPECT_EQ(UpdateOptions("", options).value(),
            "[Options]\r\neditor=/usr/bin/gimp\r\ncreator=\r\n");
  options.mainWindow = {0, 24, 665, 583, true};
  AddRecentFile(options.recentFiles, "/home/me/holiday.orv");
  const std::string written = UpdateOptions("", options).value();
  EXPECT_EQ(written,
            "[Options]\r\neditor=/usr/bin/gimp\r\ncreator=\r\n"
            "[MainWindow]\r\ny=24\r\nwidth=665\r\nheight=583\r\nmaximized=1\r\n"
            "[RecentFiles]\r\nfile1=/home/me/holiday.orv\r\n");
  EXPECT_EQ(ParseOptions(written), options) << "x=0 is the default";
  // Back at its default, a key the file holds is written as such.
  options.mainWindow.maximized = false;
  EXPECT_NE(UpdateOptions(written, options).value().find("maximized=0\r\n"), std::string::npos);
}

TEST(IniFile, RecentFilesAreNewestFirstOnceEachAndAtMostEight) {
  RecentFiles files;
  for (int i = 1; i <= 9; ++i)
    AddRecentFile(files, "/g/" + std::to_string(i) + ".orv");
  EXPECT_EQ(files.front(), "/g/9.orv");
  EXPECT_EQ(files.back(), "/g/2.orv") << "the oldest dropped off";
  AddRecentFile(files, "/g/5.orv");
  EXPECT_EQ((std::vector<std::string>(files.begin(), files.begin() + 3)),
            (std::vector<std::string>{"/g/5.orv", "/g/9.orv", "/g/8.orv"}));
  EXPECT_EQ(std::count(files.begin(), files.end(), "/g/5.orv"), 1);
  RemoveRecentFile(files, "/g/9.orv");
  EXPECT_EQ(files[1], "/g/8.orv");
  EXPECT_EQ(files.back(), "") << "the places after the last file are empty";

  // A path the ini file could only keep cut short is not kept at all.
  const std::string longPath = "/g/" + std::string(kMaxRecentPath, 'x') + ".orv";
  AddRecentFile(files, longPath);
  EXPECT_EQ(files.front(), "/g/5.orv");
  EXPECT_EQ(std::count(files.begin(), files.end(), longPath), 0);
}

}  // namespace
}  // namespace orv
