/*
 * Checks the conversion between six-digit hexadecimal text and Rgb in both directions, then the
 * setting object built on it. ColourSetting is changed through SetColour, SetText or Clear, and
 * after a change its text and its display colour must still agree. Text that isn't a colour gives
 * no display colour.
 */
#include "core/settings/Colour.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(Colour, TextAndColourConvertBothWays) {
  EXPECT_EQ(ColourFromText("ff8000"), ColourFromText("FF8000"));
  EXPECT_EQ(ColourFromText("Ff8000"), (Rgb{255, 128, 0}));
  // Either letter case is read, but upper case is written: 171 is 0xAB, so {1, 2, 171} gives
  // 0102AB with each part padded to two digits.
  const std::pair<Rgb, const char*> cases[] = {{{255, 0, 0}, "FF0000"},
                                               {{0, 0, 255}, "0000FF"},
                                               {{0, 0, 0}, "000000"},
                                               {{1, 2, 171}, "0102AB"}};
  for (auto [colour, text] : cases) {
    EXPECT_EQ(TextFromColour(colour), text);
    EXPECT_EQ(ColourFromText(text), colour) << text;
  }
  // Exactly six hexadecimal digits are needed, so a leading space or a 0x prefix is refused even
  // when the length is right.
  for (const char* bad : {"", "FF00", "FF00000", "GG0000", " FF000", "0x1234"}) {
    EXPECT_FALSE(ColourFromText(bad).has_value()) << bad;
  }
}

TEST(Colour, SettingKeepsTextAndDisplayInStep) {
  ColourSetting swatch;
  EXPECT_FALSE(swatch.display().has_value());  // button face
  swatch.SetColour({0, 255, 0});
  EXPECT_EQ(swatch.text(), "00FF00");
  EXPECT_EQ(swatch.display(), (Rgb{0, 255, 0}));
  swatch.Clear();
  EXPECT_EQ(swatch.text(), "");
  EXPECT_FALSE(swatch.display().has_value());
  swatch.SetText("bad");
  EXPECT_FALSE(swatch.display().has_value());

  ColourSetting font(ColourSetting::Role::Font, "000000");
  EXPECT_EQ(font.display(), Rgb{});
  font.SetText("");
  EXPECT_EQ(font.display(), Rgb{});  // the font colour always shows a colour
}

}  // namespace
}  // namespace orv
