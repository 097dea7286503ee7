#include "core/options/AppLocations.h"

#include <filesystem>
#include <vector>

#include "core/Installation.h"
#include "core/options/IniFile.h"
#include "core/platform/FileSystem.h"

namespace orv {

namespace {

constexpr const char* kHelpPage = "/help/contents.htm";

}  // namespace

std::string IniFileLocation(const std::string& workingDirectory) {
  const std::string local = MakeIniPath(workingDirectory);
  if (PathExists(local))
    return local;
  const std::string config = UserDirectory("XDG_CONFIG_HOME", ".config");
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
