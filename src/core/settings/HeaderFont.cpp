#include "core/settings/HeaderFont.h"

namespace orv {

FontPreset HeaderFontPreset(const PageSetupSettings& pageSetup) {
  FontPreset preset;
  preset.face = pageSetup.headerFontFace;
  preset.weight = pageSetup.headerFontBold ? kBoldWeight : 400;
  preset.italic = pageSetup.headerFontItalic;
  preset.underline = pageSetup.headerFontUnderline;
  preset.strikeout = pageSetup.headerFontStrikeout;
  return preset;
}

int HtmlSizeFromPointTenths(int tenths) {
  static constexpr int kUpperBounds[] = {80, 100, 120, 140, 180, 240};
  int size = 1;
  for (int bound : kUpperBounds) {
    if (tenths <= bound)
      return size;
    ++size;
  }
  return size;
}

bool IsBoldWeight(int weight) {
  return weight == kBoldWeight;
}

void ApplyFontChoice(PageSetupSettings& pageSetup, const FontChoice& choice) {
  pageSetup.headerFontFace = choice.face;
  pageSetup.headerFontBold = IsBoldWeight(choice.weight);
  pageSetup.headerFontItalic = choice.italic;
  pageSetup.headerFontUnderline = choice.underline;
  pageSetup.headerFontStrikeout = choice.strikeout;
  pageSetup.headerFontColour.SetColour(choice.colour);
  pageSetup.headerFontSize = HtmlSizeFromPointTenths(choice.pointSizeTenths);
}

std::string FontDescription(const PageSetupSettings& pageSetup) {
  std::string text = pageSetup.headerFontFace + " (" + std::to_string(pageSetup.headerFontSize) +
                     " " + (pageSetup.headerFontBold ? "B " : "R ");
  if (pageSetup.headerFontItalic)
    text += "I ";
  if (pageSetup.headerFontUnderline)
    text += "U ";
  if (pageSetup.headerFontStrikeout)
    text += "S ";
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text + ")";
}

}  // namespace orv
