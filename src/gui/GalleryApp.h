// The application: reads the command line, shows the main window modally (opening a config file
// given on the command line) and ends the program when the window closes.
#pragma once

#include <string>

#include "core/options/AppLocations.h"

namespace orv::gui {

class MainDialog;

class GalleryApp {
 public:
  // `argc` and `argv` as main() received them: the application object takes the toolkit's own
  // options out of them. `locations` are where the window keeps its files. Returns the exit
  // status.
  int Run(int& argc, char** argv, const AppLocations& locations);
};

// Opens `file` (absolute, or relative to the working directory) in `dialog` exactly as
// "&Open Config" opens a chosen file, as soon as the event loop runs: by then the window is
// shown, and a message about the file stands over it.
void OpenConfigAtStart(MainDialog& dialog, const std::string& file);

}  // namespace orv::gui
