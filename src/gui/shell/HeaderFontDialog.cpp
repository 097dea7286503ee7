// Placeholder until the header-font chooser lands.
#include "gui/shell/HeaderFontDialog.h"

namespace orv::gui {

std::optional<FontChoice> RunHeaderFontDialog(const FontPreset&, QWidget*) { return std::nullopt; }

}  // namespace orv::gui
