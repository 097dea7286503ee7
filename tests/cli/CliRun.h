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

// `input` is what the program finds on its standard input.
inline CliRun RunCliCaptured(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  FakeDesktop desktop;
  const int code = cli::RunCli(args, in, out, err, desktop);
  return {code, out.str(), err.str()};
}

}  // namespace orv::test
