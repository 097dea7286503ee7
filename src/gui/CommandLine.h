// The desktop program's command line: `orv [options] [FILE.orv]`.
#pragma once

#include <string>
#include <vector>

namespace orv::gui {

struct StartOptions {
  enum class Action { Start, ShowHelp, ShowVersion, Fail };
  Action action = Action::Start;
  // The config file to open at start, exactly as given (bytes of the argument); empty for none.
  std::string configFile;
  // The help or version text to print, or what is wrong with the command line.
  std::string text;
};

// `arguments` starts with the program's name. --help wins over --version, and both over
// errors. The toolkit's own options (-platform, -style ...) are accepted and left to it, so
// that the arguments can be checked before the window system is opened.
StartOptions ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace orv::gui
