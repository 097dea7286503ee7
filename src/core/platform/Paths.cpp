/*
 * Joins and splits paths by looking only at '/' characters, so "." and ".." parts and doubled
 * slashes inside a path stay as given.
 */
#include "core/platform/Paths.h"

#include "core/platform/Strings.h"

namespace orv {

void PutFolderPart(std::string& path, const std::string& dir, size_t nameSize) {
  // An empty `dir` gets the slash too: "" and "a" join to "/a".
  const bool slash = dir.empty() || dir.back() != '/';
  path.clear();
  path.reserve(dir.size() + (slash ? 1 : 0) + nameSize);
  path.append(dir);
  if (slash)
    path.push_back('/');
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  std::string path;
  PutFolderPart(path, dir, name.size());
  path.append(name);
  return path;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string WithoutTrailingSlash(std::string dir) {
  RemoveOneTrailing(dir, '/');
  return dir;
}

}  // namespace orv
