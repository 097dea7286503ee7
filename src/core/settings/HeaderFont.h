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
bool IsBoldWeight(int weight);
void ApplyFontChoice(PageSetupSettings& pageSetup, const FontChoice& choice);
// "Times New Roman (6 R)", "Arial (3 B I S)".
std::string FontDescription(const PageSetupSettings& pageSetup);

}  // namespace orv
