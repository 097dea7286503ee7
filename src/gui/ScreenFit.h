// Windows that fit the screen they open on, whatever its size and scale factor.
#pragma once

#include "core/options/IniFile.h"

class QWidget;

namespace orv::gui {

// Makes a window that is about to open no larger than the room its screen leaves, less the
// frame a window manager puts around it, and never smaller than its layout needs. Its size is
// the one it was given, else the one its layout asks for.
void FitToScreen(QWidget* window);

// Puts a window that is about to open where it last stood (`place`), on a screen it is on now
// and no larger than that screen allows; a place not known leaves the window as it is.
void RestorePlace(QWidget* window, const WindowPlace& place);
// Where a window stands now, its normal place while it is maximised; not known for a window
// that was never shown.
WindowPlace PlaceOf(const QWidget* window);

}  // namespace orv::gui
