// orv.ini: the paths of the two external programs, in a Windows profile file with one
// "[Options]" section and the keys "editor" and "creator".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/platform/Result.h"

namespace orv {

struct ProgramPaths {
  std::string imageEditorPath;       // key "editor"
  std::string thumbnailCreatorPath;  // key "creator"
  friend bool operator==(const ProgramPaths&, const ProgramPaths&) = default;
};

// The ini file's path: `workingDirectory` + "/orv.ini".
std::string MakeIniPath(const std::string& workingDirectory);
// The paths that the text of an ini file holds. A missing section or key gives an empty path.
// As with the Windows profile functions, blanks around a value are dropped, then one pair of
// matching quotes (double or single) around it, and at most 259 characters are kept.
ProgramPaths ParseOptions(std::string_view content);
// The text of the ini file after writing "editor" then "creator" into `content`, keeping every
// other section, key and comment. Values are written exactly as held; nullopt when one holds a
// line feed.
std::optional<std::string> UpdateOptions(std::string_view content, const ProgramPaths& paths);

// ParseOptions of the file; a missing or unreadable file gives empty paths.
ProgramPaths ReadOptions(const std::string& iniPath);
// UpdateOptions of the file (or of an empty text when there is none), saved safely, its
// directory made when missing. Fails when the file could not be written, with the system's
// reason where a system call failed (a path holding a line break has none).
Status WriteOptions(const std::string& iniPath, const ProgramPaths& paths);

}  // namespace orv
