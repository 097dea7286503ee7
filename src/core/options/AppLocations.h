// Where ORV keeps orv.ini and finds its help page: a copy in the working directory wins, so that
// a program started from its source tree or a gallery folder keeps using the files there;
// otherwise the user's configuration directory and the installed documentation.
#pragma once

#include <string>

namespace orv {

// `workingDirectory`/orv.ini when that exists; otherwise orv/orv.ini under $XDG_CONFIG_HOME
// (an absolute path), else under ~/.config. The file need not exist yet: WriteOptions makes it
// and its directory.
std::string IniFileLocation(const std::string& workingDirectory);

// `workingDirectory`/help/contents.htm when that exists; otherwise the installed copy, found
// from `programDirectory` (the directory holding the running program) and then in the
// configured documentation directory. Empty when there is none.
std::string HelpPageLocation(const std::string& workingDirectory,
                             const std::string& programDirectory);

}  // namespace orv
