// The header font: what the font chooser returns, how it becomes the seven header-font
// settings, and the one-line description shown under the "Font" button.
#pragma once

#include <string>

#include "core/settings/Colour.h"
#include "core/settings/Settings.h"

namespace orv {

inline constexpr int kBoldWeight = 700;

// What the chooser is preset with.
struct FontPreset {
  std::string face;
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  // The point size (in tenths) whose HTML size is the one held, so that a chooser confirmed
  // unchanged keeps the size; 0 leaves the chooser at its own size.
  int pointSizeTenths = 0;
};

// What the chooser returns on OK.
struct FontChoice {
  std::string face;
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  int pointSizeTenths = 120;
  Rgb colour;
};

FontPreset HeaderFontPreset(const PageSetupSettings& pageSetup);
// p <= 8 pt gives 1, <= 10 gives 2, <= 12 gives 3, <= 14 gives 4, <= 18 gives 5, <= 24 gives 6,
// else 7.
int HtmlSizeFromPointTenths(int tenths);
// The largest point size (in tenths) of an HTML size: 1 gives 8 pt, ... 6 gives 24 pt, 7 gives
// 36 pt; a size outside 1 to 7 counts as the nearest of them.
int PointTenthsFromHtmlSize(int size);
bool IsBoldWeight(int weight);
void ApplyFontChoice(PageSetupSettings& pageSetup, const FontChoice& choice);
// "Times New Roman (6 R)", "Arial (3 B I S)".
std::string FontDescription(const PageSetupSettings& pageSetup);

}  // namespace orv
