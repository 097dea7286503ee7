/*
 * Builds the paths as plain strings from values passed in; only ReadUserEnvironment looks at the
 * process's environment and the password database. The disk is asked just whether a local orv.ini
 * or a help page exists, and nothing is created. An empty string stands for an unknown home or a
 * page not found.
 */
#include "core/options/AppLocations.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/Installation.h"
#include "core/options/IniFile.h"
#include "core/platform/FileSystem.h"

namespace orv {

namespace {

// Begins with a slash because it is appended to a directory as text: "/work" gives
// "/work/help/contents.htm".
constexpr const char* kHelpPage = "/help/contents.htm";

std::string Variable(const char* name) {
  // getenv gives null for an unset variable, which must not reach std::string; unset and empty
  // then look the same to callers.
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The directory an XDG variable names when it is an absolute path, else `underHome` in the
// home directory; empty when no home is known.
std::string UserDirectory(const std::string& xdgValue, const UserEnvironment& user,
                          const std::string& underHome) {
  // With home "/home/u" and ".config", the value "/cfg" is returned as it is, while "cfg" or an
  // empty one gives "/home/u/.config".
  if (xdgValue.starts_with('/'))
    return xdgValue;
  return user.home.empty() ? std::string() : user.home + "/" + underHome;
}

}  // namespace

UserEnvironment ReadUserEnvironment() {
  UserEnvironment user{Variable("HOME"), Variable("XDG_CONFIG_HOME"), Variable("XDG_STATE_HOME")};
  if (user.home.empty()) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives 0 with `found` null, so both are tested. `pw_dir` points into
    // `buffer` and is copied before that goes.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
      user.home = found->pw_dir;
    }
  }
  return user;
}

AppLocations FindAppLocations(const std::string& workingDirectory, const UserEnvironment& user) {
  return AppLocations{IniFileLocation(workingDirectory, user), RenameJournalLocation(user)};
}

std::string IniFileLocation(const std::string& workingDirectory, const UserEnvironment& user) {
  const std::string local = MakeIniPath(workingDirectory);
  if (PathExists(local))
    return local;
  const std::string config = UserDirectory(user.configHome, user, ".config");
  // With no home at all, the working directory is the only place left to keep it.
  return config.empty() ? local : MakeIniPath(config + "/orv");
}

std::string RenameJournalLocation(const UserEnvironment& user) {
  const std::string state = UserDirectory(user.stateHome, user, ".local/state");
  return state.empty() ? std::string() : state + "/orv/renames";
}

std::vector<std::string> InstalledHelpPages(const std::string& programDirectory) {
  std::vector<std::string> pages;
  if (!programDirectory.empty()) {
    // lexically_normal folds "." and ".." by text alone, so the directory need not exist and links
    // are not resolved.
    pages.push_back((std::filesystem::path(programDirectory) / kDocDirFromProgramDir)
                        .lexically_normal()
                        .string() +
                    kHelpPage);
  }
  // Added even when the program's directory is unknown, so the list has at least this page.
  pages.push_back(std::string(kInstalledDocDir) + kHelpPage);
  return pages;
}

std::string HelpPageLocation(const std::string& workingDirectory,
                             const std::vector<std::string>& installedPages) {
  if (std::string local = workingDirectory + kHelpPage; PathExists(local))
    return local;
  for (const std::string& page : installedPages) {
    if (PathExists(page))
      return page;
  }
  return {};
}

}  // namespace orv
