/*
 * Checks how a numbered rename takes file names apart and builds new ones, without touching a
 * disk. The number goes through three steps in order: FirstNumber reads the typed start,
 * NumberWidth works out the digits the last number needs, and NumberText pads each number to that
 * width. The path tests then combine the split names, a text and a number in the four forms the
 * options allow.
 */
#include "core/rename/RenameNaming.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/rename/RenameEntry.h"

namespace orv {
namespace {

TEST(SplitFileName, SplitsAtTheLastDot) {
  struct Case {
    const char* name;
    const char* base;
    const char* extension;
  };
  const Case cases[] = {{"photo.jpg", "photo", ".jpg"},
                        {"a.b.c", "a.b", ".c"},
                        {"README", "README", ""},
                        {".profile", "", ".profile"},
                        {"name.", "name", "."}};
  for (const Case& c : cases) {
    const RenameEntry e = SplitFileName(c.name);
    EXPECT_EQ(e.baseName, c.base) << c.name;
    EXPECT_EQ(e.extension, c.extension) << c.name;
    // Joining the parts must give back the exact name, which is why the dot belongs to the
    // extension: "name." would lose it otherwise.
    EXPECT_EQ(e.FileName(), c.name);
  }
}

TEST(NumberText, PadsEveryNumberToTheWidthOfTheLast) {
  struct Case {
    const char* startText;
    size_t count;
    std::vector<std::string> expected;  // first, second, ..., last
  };
  // The last number is the first plus the count minus one: 99 with 2 files ends at 100, so the
  // width is 3 and the first becomes 099. An empty start counts as 1.
  const Case cases[] = {
      {"1", 12, {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"}},
      {"99", 2, {"099", "100"}},
      {"8", 3, {"08", "09", "10"}},
      {"0", 10, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {"1", 9, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      // Zeros typed into the field do not set the width; only the last number does.
      {"007", 5, {"07", "08", "09", "10", "11"}},
      {"", 3, {"1", "2", "3"}},
      // The int32 limit plus the count must neither overflow nor wrap to a negative number.
      {"99999999999", 2, {"2147483647", "2147483648"}},
  };
  for (const Case& c : cases) {
    const int first = FirstNumber(c.startText);
    const size_t width = NumberWidth(first, c.count);
    std::vector<std::string> texts;
    // The start is widened before the addition, because 2147483647 + 1 does not fit an int.
    for (size_t k = 0; k < c.count; ++k)
      texts.push_back(NumberText(int64_t{first} + int64_t(k), width));
    EXPECT_EQ(texts, c.expected) << "start " << c.startText << ", " << c.count << " files";
  }
}

TEST(MakeNewPath, GivesTheFourFormsAndKeepsExtensionsAsTheyAre) {
  const std::vector<RenameEntry> files{SplitFileName("b.jpg"), SplitFileName("a.JPG"),
                                       SplitFileName("notes")};
  struct Case {
    RenameOptions options;
    std::vector<std::string> names;
  };
  // The first flag keeps the old base name in place of "trip"; the second puts the number in
  // front.
  const Case cases[] = {
      {{false, false}, {"trip1.jpg", "trip2.JPG", "trip3"}},
      {{false, true}, {"1trip.jpg", "2trip.JPG", "3trip"}},
      {{true, false}, {"b1.jpg", "a2.JPG", "notes3"}},
      {{true, true}, {"1b.jpg", "2a.JPG", "3notes"}},
  };
  for (const Case& c : cases) {
    for (size_t k = 0; k < files.size(); ++k) {
      EXPECT_EQ(MakeNewPath("/pics", files[k], "trip", std::to_string(k + 1), c.options),
                "/pics/" + c.names[k]);
      // The name alone, as a run records it, its number padded, after what the text held.
      std::string name = "x/";
      AppendNewName(name, files[k], "trip", int64_t(k) + 1, 2, c.options);
      std::string padded = c.names[k];
      // Puts a zero before the number, turning trip1.jpg into trip01.jpg. This finds the right
      // place because the number is a single digit and no other digit occurs in these names.
      padded.insert(padded.find(static_cast<char>('1' + k)), "0");
      EXPECT_EQ(name, "x/" + padded);
    }
  }
  EXPECT_EQ(MakeOldPath("/pics", files[1]), "/pics/a.JPG");
  // The root keeps its single slash.
  EXPECT_EQ(MakeOldPath("/", files[0]), "/b.jpg");
  EXPECT_EQ(MakeNewPath("/", files[0], "trip", "1", {}), "/trip1.jpg");
}

}  // namespace
}  // namespace orv
