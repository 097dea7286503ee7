// Windows that fit the screen they open on, whatever its size and scale factor.
#pragma once

class QWidget;

namespace orv::gui {

// Makes a window that is about to open no larger than the room its screen leaves, less the
// frame a window manager puts around it, and never smaller than its layout needs. Its size is
// the one it was given, else the one its layout asks for.
void FitToScreen(QWidget* window);

}  // namespace orv::gui
