// orv.ini: the paths of the two external programs, in a Windows profile file with one
// "[Options]" section and the keys "editor" and "creator".
#pragma once

#include <string>

namespace orv {

struct ProgramPaths {
  std::string imageEditorPath;       // key "editor"
  std::string thumbnailCreatorPath;  // key "creator"
  friend bool operator==(const ProgramPaths&, const ProgramPaths&) = default;
};

// The ini file's path: `workingDirectory` + "/orv.ini".
std::string MakeIniPath(const std::string& workingDirectory);
// Missing file, section or keys give empty paths; values are cut to 259 characters.
ProgramPaths ReadOptions(const std::string& iniPath);
// Writes "editor" then "creator", keeping every other section, key and comment of an existing
// file; saved safely, its directory made when missing. False when the file could not be
// written, with the system's reason in `error` where a system call failed (a path holding a
// line break has none).
bool WriteOptions(const std::string& iniPath, const ProgramPaths& paths,
                  std::string* error = nullptr);

}  // namespace orv
