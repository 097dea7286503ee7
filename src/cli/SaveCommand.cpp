// Placeholder until the save subcommand lands.
#include <CLI/CLI.hpp>

#include "cli/Cli.h"

namespace orv::cli {

void AddSaveCommand(CLI::App&, CliContext&) {}

}  // namespace orv::cli
