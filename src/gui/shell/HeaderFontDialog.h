// The header-font chooser: the toolkit's font dialog has no colour, so this composes it with a
// colour choice. Returns nullopt when the user cancels.
#pragma once

#include <optional>

#include "core/settings/HeaderFont.h"

class QWidget;

namespace orv::gui {

std::optional<FontChoice> RunHeaderFontDialog(const FontPreset& preset, QWidget* parent);

}  // namespace orv::gui
