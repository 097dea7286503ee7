// The shell of the commands that build pages: a tool without a window starts nothing by
// itself. Where the desktop program would open a thumbnails file in the text editor, it says
// what to correct instead.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/Desktop.h"

namespace orv::cli {

class BuildDesktop : public Desktop {
 public:
  BuildDesktop(std::ostream& err, std::string command) : err_(err), command_(std::move(command)) {}
  bool OpenDocument(const std::string&) override { return false; }
  Status StartProgram(const std::string&, const std::vector<std::string>&) override {
    return Fail("orv-cli starts no program");
  }
  Status OpenInTextEditor(const std::string& path) override {
    // Only a thumbnails file whose directory line is wrong is ever opened for correction.
    err_ << "orv-cli: " << command_ << ": correct the directory on line 2 of " << path << "\n";
    return Ok();
  }

 private:
  std::ostream& err_;
  const std::string command_;
};

}  // namespace orv::cli
