// Runs orv-cli in-process and keeps its exit status and both streams.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "support/RecordingMessages.h"

namespace orv::test {

struct CliRun {
  int code;
  std::string out;
  std::string err;
};

inline CliRun RunCliCaptured(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  FakeDesktop desktop;
  const int code = cli::RunCli(args, out, err, desktop);
  return {code, out.str(), err.str()};
}

}  // namespace orv::test
