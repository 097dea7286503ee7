// The seam to the desktop's shell: default handlers, programs and the text editor.
#pragma once

#include <string>
#include <vector>

#include "core/platform/Result.h"

namespace orv {

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Opens a document or a directory with its default handler; false when that failed.
  virtual bool OpenDocument(const std::string& path) = 0;
  // Starts a program directly (no shell), with its arguments; fails with the system's reason
  // when it did not start.
  virtual Status StartProgram(const std::string& program, const std::vector<std::string>& args) = 0;
  // Opens a file in the desktop's text editor; an empty path starts an editor without a file.
  // Fails with the reason when no editor could be started.
  virtual Status OpenInTextEditor(const std::string& path) = 0;
};

}  // namespace orv
