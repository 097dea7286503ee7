// Placeholder until the header font lands.
#include "core/settings/HeaderFont.h"

namespace orv {

FontPreset HeaderFontPreset(const PageSetupSettings& p) { return {p.headerFontFace}; }
int HtmlSizeFromPointTenths(int) { return 6; }
bool IsBoldWeight(int weight) { return weight == kBoldWeight; }
void ApplyFontChoice(PageSetupSettings&, const FontChoice&) {}
std::string FontDescription(const PageSetupSettings& p) { return p.headerFontFace; }

}  // namespace orv
