// Placeholder until the settings subcommand lands.
#include <CLI/CLI.hpp>

#include "cli/Cli.h"

namespace orv::cli {

void AddSettingsCommand(CLI::App&, CliContext&) {}

}  // namespace orv::cli
