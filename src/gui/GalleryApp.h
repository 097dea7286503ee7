// The application: reads the command line, shows the main window modally (opening a config file
// given on the command line) and ends the program when the window closes.
#pragma once

namespace orv::gui {

class GalleryApp {
 public:
  // `argc` and `argv` as main() received them: the application object takes the toolkit's own
  // options out of them. The ini file is the one IniFileLocation finds from the working
  // directory at this moment. Returns the exit status.
  int Run(int& argc, char** argv);
};

}  // namespace orv::gui
