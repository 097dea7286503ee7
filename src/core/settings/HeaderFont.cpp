/*
 * Carries the header font between the page settings and a font chooser: HeaderFontPreset fills the
 * chooser, ApplyFontChoice takes its answer back, and FontDescription writes the settings as one
 * line. Sizes pass through the same bounds in both directions, so an HTML size from 1 to 7
 * survives the round trip.
 */
#include "core/settings/HeaderFont.h"

#include <algorithm>

namespace orv {

namespace {

// The largest point size, in tenths, of each HTML size from 1 to 6; anything larger is 7.
constexpr int kUpperBounds[] = {80, 100, 120, 140, 180, 240};
// What size 7 stands for: the usual size of the largest HTML font.
constexpr int kLargestTenths = 360;

}  // namespace

FontPreset HeaderFontPreset(const PageSetupSettings& pageSetup) {
  FontPreset preset;
  preset.face = pageSetup.headerFontFace;
  preset.weight = pageSetup.headerFontBold ? kBoldWeight : 400;
  preset.italic = pageSetup.headerFontItalic;
  preset.underline = pageSetup.headerFontUnderline;
  preset.strikeout = pageSetup.headerFontStrikeout;
  preset.pointSizeTenths = PointTenthsFromHtmlSize(pageSetup.headerFontSize);
  return preset;
}

int HtmlSizeFromPointTenths(int tenths) {
  int size = 1;
  // 110 passes the bounds 80 and 100 and stops at 120, giving 3; 241 passes all six and leaves the
  // size at 7.
  for (int bound : kUpperBounds) {
    if (tenths <= bound)
      return size;
    ++size;
  }
  return size;
}

int PointTenthsFromHtmlSize(int size) {
  if (size >= 7)
    return kLargestTenths;
  // The clamp keeps the index in the table: 0 and negative sizes use the first entry, and size 3
  // reads index 2, which is 120.
  return kUpperBounds[std::max(size, 1) - 1];
}

// Only an exact match counts, so weights such as 600 or 800 are stored as not bold.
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
  // Each part ends in a space; the last one is dropped so that the bracket closes directly after
  // the letter.
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text + ")";
}

}  // namespace orv
