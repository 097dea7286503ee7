// Placeholder until the ini file lands.
#include "core/options/IniFile.h"

namespace orv {

std::string MakeIniPath(const std::string& workingDirectory) {
  return workingDirectory + "/orv.ini";
}
ProgramPaths ReadOptions(const std::string&) { return {}; }
bool WriteOptions(const std::string&, const ProgramPaths&) { return false; }

}  // namespace orv
