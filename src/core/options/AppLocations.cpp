#include "core/options/AppLocations.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "core/Installation.h"
#include "core/options/IniFile.h"
#include "core/platform/FileSystem.h"

namespace orv {

namespace {

constexpr const char* kHelpPage = "/help/contents.htm";

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string HomeDirectory() {
  if (std::string home = Environment("HOME"); !home.empty())
    return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return {};
}

// $XDG_CONFIG_HOME counts only as an absolute path; a relative one is to be ignored.
std::string ConfigDirectory() {
  if (std::string config = Environment("XDG_CONFIG_HOME"); config.starts_with('/'))
    return config;
  if (std::string home = HomeDirectory(); !home.empty())
    return home + "/.config";
  return {};
}

}  // namespace

std::string IniFileLocation(const std::string& workingDirectory) {
  const std::string local = MakeIniPath(workingDirectory);
  if (PathExists(local))
    return local;
  const std::string config = ConfigDirectory();
  // With no home at all, the working directory is the only place left to keep it.
  return config.empty() ? local : MakeIniPath(config + "/orv");
}

std::string HelpPageLocation(const std::string& workingDirectory,
                             const std::string& programDirectory) {
  const std::string candidates[] = {
      workingDirectory + kHelpPage,
      programDirectory.empty() ? std::string()
                               : programDirectory + "/" + kDocDirFromProgramDir + kHelpPage,
      std::string(kInstalledDocDir) + kHelpPage,
  };
  for (const std::string& page : candidates) {
    if (!page.empty() && PathExists(page))
      return page;
  }
  return {};
}

}  // namespace orv
