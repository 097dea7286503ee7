// Paths as strings: joining a folder and a name, the folder part of a path, and the folder as
// a run or a scan names it. Nothing here asks the file system.
#pragma once

#include <cstddef>
#include <string>

namespace orv {

// `dir`, "/" and `name`; no second "/" after a folder that already ends in one (the root).
std::string JoinPath(const std::string& dir, const std::string& name);
// `dir` and the "/" JoinPath puts after it, in place of what `path` held: a caller that makes
// many paths reuses one string's room. `nameSize` is the room to keep for the name to come.
void PutFolderPart(std::string& path, const std::string& dir, size_t nameSize);

// The folder that holds `path`: what stands before its last "/", "/" for a name in the root,
// "." for a bare name.
std::string DirectoryOf(const std::string& path);

// `dir` with one trailing "/" dropped, the root kept: the folder as every scan and run names it.
std::string WithoutTrailingSlash(std::string dir);

}  // namespace orv
