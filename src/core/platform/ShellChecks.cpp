/*
 * Reports a missing path to the user through the message seam, and rewrites path text without
 * checking it.
 */
#include "core/platform/ShellChecks.h"

#include "core/platform/FileSystem.h"

namespace orv {

bool CheckExists(Messages& messages, const std::string& path) {
  if (PathExists(path))
    return true;
  messages.Error(path + "\ndoesn't exist!", "ORV", MessageIcon::Error);
  return false;
}

std::string MakeWebPath(std::string_view path) {
  std::string web(path);
  for (char& c : web) {
    if (c == '\\')
      c = '/';
  }
  // "D:\a\b", by now "D:/a/b", gives "a/b"; a bare "D:" gives an empty string.
  if (web.size() >= 2 && web[1] == ':')
    web.erase(0, web.size() < 3 ? web.size() : 3);
  return web;
}

}  // namespace orv
