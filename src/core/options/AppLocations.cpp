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

std::vector<std::string> InstalledHelpPages(const std::string& programDirectory) {
  std::vector<std::string> pages;
  if (!programDirectory.empty()) {
    pages.push_back((std::filesystem::path(programDirectory) / kDocDirFromProgramDir)
                        .lexically_normal()
                        .string() +
                    kHelpPage);
  }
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
