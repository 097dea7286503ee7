/*
 * Pins down text helpers byte by byte: number parsing, comparison without regard to case, decoding
 * of stored bytes, and small edits to paths and line ends. The tests share no state and compare
 * results with literals, except for one that runs 20000 generated string pairs through both the
 * comparison and a simple reference. Its generator has a fixed seed, so a failing pair turns up
 * again on the next run.
 */
#include "core/platform/Strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace orv {
namespace {

TEST(Atoi, FollowsCRules) {
  struct Case {
    const char* text;
    int value;
  };
  // Out-of-range text stops at the int limits instead of wrapping, and text without a leading
  // number gives 0. The lowest int is written as a subtraction because 2147483648 does not fit an
  // int.
  const Case cases[] = {{"007", 7},
                        {"  42abc", 42},
                        {"-5", -5},
                        {"+9", 9},
                        {"abc", 0},
                        {"", 0},
                        {"50%", 50},
                        {"2147483647", 2147483647},
                        {"99999999999", 2147483647},
                        {"-99999999999", -2147483647 - 1}};
  for (const Case& c : cases)
    EXPECT_EQ(Atoi(c.text), c.value) << c.text;
}

TEST(CompareNoCase, FoldsAsciiOnlyAndSortsDigitsBeforeUnderscoreBeforeLetters) {
  EXPECT_EQ(CompareNoCase("a.JPG", "A.jpg"), 0);
  EXPECT_LT(CompareNoCase("a.jpg", "B.jpg"), 0);
  EXPECT_LT(CompareNoCase("9", "_"), 0);
  // '_' (0x5F) lies between 'A' (0x41) and 'a' (0x61), so this order holds only when letters fold
  // to lower case.
  EXPECT_LT(CompareNoCase("_", "a"), 0);
  // Digits compare as characters, not as numbers: '1' comes before '9'.
  EXPECT_LT(CompareNoCase("file10", "file9"), 0);
  EXPECT_NE(CompareNoCase("\xC3\x84", "\xC3\xA4"), 0);  // Ä and ä are not ASCII
  std::vector<std::string> names{"b", "B", "a", "A"};
  // std::sort is not stable, so the comparison itself must break the tie between "A" and "a" for a
  // fixed result.
  std::sort(names.begin(), names.end(), [](auto& x, auto& y) { return WindowsNameLess(x, y); });
  EXPECT_EQ(names, (std::vector<std::string>{"A", "a", "B", "b"}));
}

// The comparison skips equal bytes a word at a time; a plain byte-by-byte fold is the yardstick,
// over strings whose differences fall inside and across those words.
TEST(CompareNoCase, AgreesWithByteByByteFold) {
  const auto reference = [](std::string_view a, std::string_view b) {
    const auto fold = [](char c) {
      const auto u = static_cast<unsigned char>(c);
      return u >= 'A' && u <= 'Z' ? u + 32 : u;
    };
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      if (fold(a[i]) != fold(b[i]))
        return fold(a[i]) < fold(b[i]) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  };
  std::mt19937 random(7);
  // '@', '[', '`' and '{' border the letter ranges and expose a range check that is off by one;
  // the two high bytes expose a signed comparison.
  const std::string alphabet = "aAzZ@[`{_\x80\xFF";
  for (int i = 0; i < 20000; ++i) {
    std::string a(random() % 24, 'x');
    for (char& c : a)
      c = alphabet[random() % alphabet.size()];
    std::string b = a;
    // Mostly a few changed or cut bytes, so that long equal runs come before the difference.
    for (int k = static_cast<int>(random() % 3); k > 0 && !b.empty(); --k) {
      b[random() % b.size()] = alphabet[random() % alphabet.size()];
    }
    if (random() % 4 == 0)
      b.resize(random() % (b.size() + 1));
    EXPECT_EQ(CompareNoCase(a, b), reference(a, b)) << a << " | " << b;
    EXPECT_EQ(EqualsNoCase(a, b), reference(a, b) == 0) << a << " | " << b;
  }
}

TEST(Encoding, ConvertsWindows1252OnlyWhenNotUtf8) {
  EXPECT_EQ(TextFromStoredBytes("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(TextFromStoredBytes("caf\xE9"), "caf\xC3\xA9");
  EXPECT_EQ(TextFromStoredBytes("\x80"), "\xE2\x82\xAC");
  EXPECT_FALSE(IsValidUtf8("\xC3"));
  // An overlong form of the zero byte, which UTF-8 forbids.
  EXPECT_FALSE(IsValidUtf8("\xC0\x80"));
}

TEST(Paths, TrailingSlashAndFileNamePart) {
  std::string dir = "/web//";
  RemoveOneTrailing(dir, '/');
  EXPECT_EQ(dir, "/web/");
  std::string root = "/";
  RemoveOneTrailing(root, '/');
  EXPECT_EQ(root, "/");
  EXPECT_EQ(FileNamePart("/home/me/gallery.orv"), "gallery.orv");
  EXPECT_EQ(ToCrLf("a\nb\n"), "a\r\nb\r\n");
}

}  // namespace
}  // namespace orv
