// Placeholder until the build subcommand lands.
#include <CLI/CLI.hpp>

#include "cli/Cli.h"

namespace orv::cli {

void AddBuildCommand(CLI::App&, CliContext&) {}

}  // namespace orv::cli
