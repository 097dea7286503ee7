// orv-cli: the work of the desktop application without a window. RunCli parses and delegates
// to the core; tests call it in-process with their own streams.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "core/platform/Desktop.h"

namespace CLI {
class App;
}

namespace orv::cli {

// Exit status: 0 done, 1 the work stopped (a message explains why), 2 usage error.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct CliContext {
  std::ostream& out;
  std::ostream& err;
  Desktop& desktop;
  int exitCode = kExitOk;
};

// `args` excludes the program name.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           Desktop& desktop);

// Each subcommand registers itself; its callback sets context.exitCode.
void AddBuildCommand(CLI::App& app, CliContext& context);
void AddSettingsCommand(CLI::App& app, CliContext& context);
void AddSaveCommand(CLI::App& app, CliContext& context);
void AddRenameCommand(CLI::App& app, CliContext& context);
void AddThumbsCommand(CLI::App& app, CliContext& context);

}  // namespace orv::cli
