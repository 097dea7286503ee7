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

TEST(IniFile, PathIsInTheGivenDirectory) {
  EXPECT_EQ(MakeIniPath("/home/u/g"), "/home/u/g/orv.ini");
}

TEST(IniFile, NewFileHasExactlyTheSectionAndBothKeys) {
  TempDir dir;
  const std::string path = dir / "orv.ini";
  ASSERT_TRUE(WriteOptions(path, {"/usr/bin/gimp", "/opt/thumbs"}));
  EXPECT_EQ(TempDir::Read(path), "[Options]\r\neditor=/usr/bin/gimp\r\ncreator=/opt/thumbs\r\n");
  EXPECT_EQ(ReadOptions(path), (ProgramPaths{"/usr/bin/gimp", "/opt/thumbs"}));

  // Empty paths are written as keys with empty values.
  ASSERT_TRUE(WriteOptions(path, {}));
  EXPECT_EQ(TempDir::Read(path), "[Options]\r\neditor=\r\ncreator=\r\n");
  EXPECT_EQ(ReadOptions(path), ProgramPaths{});
}

TEST(IniFile, MissingFileSectionOrKeysReadAsEmpty) {
  TempDir dir;
  EXPECT_EQ(ReadOptions(dir / "none.ini"), ProgramPaths{});
  EXPECT_EQ(ReadOptions(dir.Write("other.ini", "[Other]\neditor=x\n")), ProgramPaths{});
  EXPECT_EQ(ReadOptions(dir.Write("half.ini", "[Options]\ncreator=c\n")), (ProgramPaths{"", "c"}));
  EXPECT_EQ(ReadOptions(dir.Write("empty.ini", "")), ProgramPaths{});
  EXPECT_EQ(ReadOptions(dir.MakeDir("dir.ini")), ProgramPaths{});
}

TEST(IniFile, ReadsTheWayTheWindowsProfileFunctionsDo) {
  TempDir dir;
  struct Case {
    const char* content;
    ProgramPaths expected;
  };
  const Case cases[] = {
      // Names compare without regard to case; blanks around names and values are dropped.
      {"[OPTIONS]\r\nEditor=/a\r\nCREATOR=/b\r\n", {"/a", "/b"}},
      {"  [ options ]  \n  editor  =  /my editor  \n\tcreator\t=\t/c\t\n", {"/my editor", "/c"}},
      // Keys of other sections, before any section and in comments do not count.
      {"editor=/top\n[Other]\neditor=/other\n[Options]\n;editor=/comment\ncreator=/c\n",
       {"", "/c"}},
      // The first section of the name and the first key of the name win.
      {"[Options]\neditor=/first\neditor=/second\n[Options]\neditor=/third\ncreator=/x\n",
       {"/first", ""}},
      // Only the first equals sign splits; a line without one is no key.
      {"[Options]\neditor\neditor=/a=b\ncreator=\n", {"/a=b", ""}},
      // A last line without a line end still counts.
      {"[Options]\ncreator=/last", {"", "/last"}},
      // One pair of matching quotes around a value is dropped, after the blanks around it; blanks
      // inside the quotes stay.
      {"[Options]\neditor=\"/usr/bin/gimp\"\ncreator = ' /my c ' \n", {"/usr/bin/gimp", " /my c "}},
      {"[Options]\neditor=\"\"/q\"\"\ncreator=\"\"\n", {"\"/q\"", ""}},
      // Quotes that do not pair up around the whole value stay.
      {"[Options]\neditor=\"/a'\ncreator=\"\n", {"\"/a'", "\""}},
      {"[Options]\neditor=\"/a\" b\ncreator=/c\"\n", {"\"/a\" b", "/c\""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadOptions(dir.Write("orv.ini", c.content)), c.expected) << c.content;
  }
}

TEST(IniFile, LongValuesAreCutTo259Characters) {
  TempDir dir;
  const std::string longPath = "/" + std::string(300, 'p');
  const std::string path = dir / "orv.ini";
  ASSERT_TRUE(WriteOptions(path, {longPath, std::string(259, 'c')}));
  // Written whole, cut when read.
  EXPECT_NE(TempDir::Read(path).find(longPath), std::string::npos);
  const ProgramPaths read = ReadOptions(path);
  EXPECT_EQ(read.imageEditorPath, longPath.substr(0, 259));
  EXPECT_EQ(read.thumbnailCreatorPath, std::string(259, 'c'));

  // The quotes do not count towards the 259.
  const std::string quoted = "\"" + std::string(259, 'q') + "\"";
  ASSERT_TRUE(WriteOptions(path, {quoted, "\"" + longPath + "\""}));
  EXPECT_EQ(ReadOptions(path), (ProgramPaths{std::string(259, 'q'), longPath.substr(0, 259)}));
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
    ASSERT_TRUE(WriteOptions(path, {"/e", "/c"})) << c.before;
    EXPECT_EQ(TempDir::Read(path), c.after) << c.before;
    EXPECT_EQ(ReadOptions(path), (ProgramPaths{"/e", "/c"})) << c.before;
  }
}

TEST(IniFile, RefusesWhatItCannotWriteAndKeepsTheOldFile) {
  TempDir dir;
  const std::string path = dir.Write("orv.ini", "[Options]\neditor=/keep\n");
  // A line feed in a value would make a line of its own, such as another key.
  EXPECT_FALSE(WriteOptions(path, {"/x\ncreator=/evil", ""}));
  // Its directory cannot be made where a file stands in the way.
  const Status blocked = WriteOptions(dir / "orv.ini/orv/orv.ini", {"/e", "/c"});
  EXPECT_FALSE(blocked);
  EXPECT_EQ(blocked.systemError(), ENOTDIR);
  EXPECT_EQ(TempDir::Read(path), "[Options]\neditor=/keep\n");

  ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
  test::AsUnprivilegedUser({dir.path()}, [&] {
    const Status unreadable = WriteOptions(path, {"/e", "/c"});
    EXPECT_FALSE(unreadable);
    EXPECT_EQ(unreadable.reason(), "Permission denied");
  });
  ::chmod(path.c_str(), 0600);
  EXPECT_EQ(TempDir::Read(path), "[Options]\neditor=/keep\n");
}

}  // namespace
}  // namespace orv
