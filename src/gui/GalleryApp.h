// The application: shows the main window modally and ends the program when it closes.
#pragma once

namespace orv::gui {

class GalleryApp {
 public:
  // Needs a QApplication. The ini file is the one of the working directory at this moment.
  int Run();
};

}  // namespace orv::gui
