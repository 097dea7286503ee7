// Where ORV keeps orv.ini and its undo journals and finds its help page. A copy of orv.ini or of
// the help page in the working directory wins, so that a program started from its source tree
// or a gallery folder keeps using the files there; otherwise the user's configuration and state
// directories and the installed documentation. The places are found once, at start-up, from
// what main() reads of the environment, and handed to the front ends as values.
#pragma once

#include <string>
#include <vector>

namespace orv {

// What start-up reads of its environment to place ORV's files.
struct UserEnvironment {
  std::string home;        // $HOME, else the home directory of the password database
  std::string configHome;  // $XDG_CONFIG_HOME, as it stands
  std::string stateHome;   // $XDG_STATE_HOME, as it stands
};
// The environment of this process. For main() alone: everything below it gets the places.
UserEnvironment ReadUserEnvironment();

// Where this run of ORV keeps its files.
struct AppLocations {
  std::string iniPath;     // orv.ini
  std::string journalDir;  // Batch Rename's undo journals; empty when no home is known
};
AppLocations FindAppLocations(const std::string& workingDirectory, const UserEnvironment& user);

// `workingDirectory`/orv.ini when that exists; otherwise orv/orv.ini under the configuration
// home when it is an absolute path (a relative one is ignored, as the XDG rules say), else under
// ~/.config. The file need not exist yet: WriteOptions makes it and its directory.
std::string IniFileLocation(const std::string& workingDirectory, const UserEnvironment& user);
// orv/renames under the state home when it is an absolute path, else under ~/.local/state;
// empty when no home is known.
std::string RenameJournalLocation(const UserEnvironment& user);

// Where an install keeps the help page, most likely first: found from `programDirectory` (the
// directory holding the running program, so that a moved install still finds its page), then
// in the documentation directory of the configured prefix.
std::vector<std::string> InstalledHelpPages(const std::string& programDirectory);

// `workingDirectory`/help/contents.htm when that exists, otherwise the first of
// `installedPages` that exists. Empty when there is none.
std::string HelpPageLocation(const std::string& workingDirectory,
                             const std::vector<std::string>& installedPages);

}  // namespace orv
