// Placeholder until the rename subcommand lands.
#include <CLI/CLI.hpp>

#include "cli/Cli.h"

namespace orv::cli {

void AddRenameCommand(CLI::App&, CliContext&) {}

}  // namespace orv::cli
