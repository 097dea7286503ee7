// Runs orv-cli in-process and keeps its exit status and both streams.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "support/JournalFolder.h"
#include "support/RecordingMessages.h"

namespace orv::test {

struct CliRun {
  int code;
  std::string out;
  std::string err;
};

// `input` is what the program finds on its standard input; `journalDir` where rename keeps its
// journals.
inline CliRun RunCliCaptured(const std::vector<std::string>& args, const std::string& input = "",
                             const std::string& journalDir = TestJournalDir()) {
  std::istringstream in(input);
  std::ostringstream out, err;
  FakeDesktop desktop;
  const int code = cli::RunCli(args, in, out, err, desktop, journalDir);
  return {code, out.str(), err.str()};
}

}  // namespace orv::test
