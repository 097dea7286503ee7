// Where ORV keeps orv.ini and finds its help page: a copy in the working directory wins, so that
// a program started from its source tree or a gallery folder keeps using the files there;
// otherwise the user's configuration directory and the installed documentation.
#pragma once

#include <string>
#include <vector>

namespace orv {

// `workingDirectory`/orv.ini when that exists; otherwise orv/orv.ini under $XDG_CONFIG_HOME
// (an absolute path), else under ~/.config. The file need not exist yet: WriteOptions makes it
// and its directory.
std::string IniFileLocation(const std::string& workingDirectory);

// Where an install keeps the help page, most likely first: found from `programDirectory` (the
// directory holding the running program, so that a moved install still finds its page), then
// in the documentation directory of the configured prefix.
std::vector<std::string> InstalledHelpPages(const std::string& programDirectory);

// `workingDirectory`/help/contents.htm when that exists, otherwise the first of
// `installedPages` that exists. Empty when there is none.
std::string HelpPageLocation(const std::string& workingDirectory,
                             const std::vector<std::string>& installedPages);

}  // namespace orv
