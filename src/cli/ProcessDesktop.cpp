/*
 * Starts other programs by spawning them directly through the PATH search. Opening a document
 * waits for the opener's verdict, while starting a program returns once it is spawned; the text
 * editor call uses either road, depending on whether it has a path.
 */
#include "cli/ProcessDesktop.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include <cstdlib>

extern char** environ;

namespace orv::cli {

Status ProcessDesktop::StartProgram(const std::string& program,
                                    const std::vector<std::string>& args) {
  std::vector<std::string> argvStrings{program};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers reach into argvStrings, which must not change or go away before the spawn.
  for (std::string& a : argvStrings)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The error comes back as the return value, not in errno.
  if (const int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
      err != 0) {
    return SystemFailure(err);
  }
  return Ok();
}

bool ProcessDesktop::OpenDocument(const std::string& path) {
  // xdg-open hands the file to the desktop's handler and ends; its status says whether any
  // handler took it.
  std::string pathCopy = path;
  char program[] = "xdg-open";
  char* argv[] = {program, pathCopy.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
    return false;
  int status = 0;
  // A signal can interrupt the wait, so only EINTR tries again.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      return false;
  }
  // An opener killed by a signal counts as failed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Status ProcessDesktop::OpenInTextEditor(const std::string& path) {
  if (!path.empty()) {
    if (OpenDocument(path))
      return Ok();
    return Fail("no program to open it was found");
  }
  // Without a path, VISUAL wins over EDITOR.
  const char* editor = std::getenv("VISUAL");
  if (editor == nullptr)
    editor = std::getenv("EDITOR");
  return StartProgram(editor != nullptr ? editor : "xdg-open", {});
}

}  // namespace orv::cli
