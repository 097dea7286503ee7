/*
 * Covers the way of the header font from the page settings to a font chooser and back:
 * HeaderFontPreset gives the starting values, and ApplyFontChoice stores what was chosen. The
 * settings hold an HTML size from 1 to 7 while the chooser works in tenths of a point, so both
 * conversions are checked first and the later tests build on them.
 */
#include "core/settings/HeaderFont.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(HeaderFont, PointSizesMapToHtmlSizes) {
  // The upper end of a range still belongs to the smaller size: 80 gives 1 and 81 gives 2, 140
  // gives 4 and 141 gives 5. Anything above 240 is 7.
  const std::pair<int, int> cases[] = {{10, 1},  {80, 1},  {81, 2},  {90, 2},  {100, 2},
                                       {105, 3}, {120, 3}, {140, 4}, {141, 5}, {180, 5},
                                       {240, 6}, {241, 7}, {720, 7}};
  for (auto [tenths, size] : cases)
    EXPECT_EQ(HtmlSizeFromPointTenths(tenths), size) << tenths;
}

TEST(HeaderFont, ThePresetSizeComesBackAsTheSameHtmlSize) {
  for (int size = 1; size <= 7; ++size)
    EXPECT_EQ(HtmlSizeFromPointTenths(PointTenthsFromHtmlSize(size)), size) << size;
  // A size no chooser gives, from a config file written elsewhere, presets the nearest one.
  EXPECT_EQ(PointTenthsFromHtmlSize(0), 80);
  EXPECT_EQ(PointTenthsFromHtmlSize(-4), 80);
  EXPECT_EQ(PointTenthsFromHtmlSize(99), 360);
}

TEST(HeaderFont, OnlyWeight700IsBold) {
  EXPECT_TRUE(IsBoldWeight(700));
  // Bold is an exact match and not a threshold, so even the heavier 800 and 900 don't count.
  for (int weight : {0, 400, 600, 800, 900})
    EXPECT_FALSE(IsBoldWeight(weight)) << weight;
}

TEST(HeaderFont, PresetCarriesFaceWeightEffectsAndSize) {
  GallerySettings s;
  FontPreset preset = HeaderFontPreset(s.pageSetup);
  EXPECT_EQ(preset.face, "Times New Roman");
  EXPECT_EQ(preset.weight, 400);
  EXPECT_FALSE(preset.italic || preset.underline || preset.strikeout);
  EXPECT_EQ(preset.pointSizeTenths, 240) << "size 6";

  s.pageSetup.headerFontBold = true;
  s.pageSetup.headerFontUnderline = true;
  s.pageSetup.headerFontSize = 3;
  preset = HeaderFontPreset(s.pageSetup);
  EXPECT_EQ(preset.pointSizeTenths, 120);
  EXPECT_EQ(preset.weight, 700);
  EXPECT_TRUE(preset.underline);
  EXPECT_FALSE(preset.italic || preset.strikeout);
}

TEST(HeaderFont, ChoiceSetsAllSevenPartsAndTheDescription) {
  GallerySettings s;
  EXPECT_EQ(FontDescription(s.pageSetup), "Times New Roman (6 R)");

  // After face and weight come italic, underline and strikeout, then the size: 105 tenths lies
  // above size 2 and gives 3.
  FontChoice choice{"Arial", 700, true, false, true, 105, Rgb{1, 2, 171}};
  ApplyFontChoice(s.pageSetup, choice);
  EXPECT_EQ(s.pageSetup.headerFontFace, "Arial");
  EXPECT_EQ(s.pageSetup.headerFontSize, 3);
  EXPECT_TRUE(s.pageSetup.headerFontBold);
  EXPECT_TRUE(s.pageSetup.headerFontItalic);
  EXPECT_FALSE(s.pageSetup.headerFontUnderline);
  EXPECT_TRUE(s.pageSetup.headerFontStrikeout);
  EXPECT_EQ(s.pageSetup.headerFontColour.text(), "0102AB");
  EXPECT_EQ(s.pageSetup.headerFontColour.display(), (Rgb{1, 2, 171}));
  EXPECT_EQ(FontDescription(s.pageSetup), "Arial (3 B I S)");

  // Applied over the first choice, so italic and strikeout have to be switched off again. With
  // neither bold nor italic, the description shows R.
  choice = FontChoice{"Courier New", 800, false, true, false, 720, Rgb{}};
  ApplyFontChoice(s.pageSetup, choice);
  EXPECT_FALSE(s.pageSetup.headerFontBold);
  EXPECT_EQ(s.pageSetup.headerFontColour.text(), "000000");
  EXPECT_EQ(FontDescription(s.pageSetup), "Courier New (7 R U)");
}

}  // namespace
}  // namespace orv
