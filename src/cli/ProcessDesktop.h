// The desktop seam of the command-line tool: default handlers through xdg-open, programs
// started directly, without a shell.
#pragma once

#include "core/platform/Desktop.h"

namespace orv::cli {

class ProcessDesktop : public Desktop {
 public:
  bool OpenDocument(const std::string& path) override;
  Status StartProgram(const std::string& program, const std::vector<std::string>& args) override;
  Status OpenInTextEditor(const std::string& path) override;
};

}  // namespace orv::cli
