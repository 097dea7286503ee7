// The options that every settings-taking subcommand shares: --config FILE and
// --set NAME=VALUE, applied after the defaults in that order.
#pragma once

#include <string>
#include <vector>

#include "cli/Cli.h"
#include "core/settings/Settings.h"

namespace orv::cli {

struct SettingsSource {
  std::string configFile;
  std::vector<std::string> sets;
  std::string command;  // the subcommand, as its messages name it
};

void AddSettingsOptions(CLI::App& command, SettingsSource& source);

// Defaults, then the config file (a .orv, or a settings text by any other name; its messages on
// the error stream), then every --set in order. On a usage error (unknown name, malformed
// value, a file that cannot be read or holds a mistake) it prints the reason, sets
// context.exitCode to kExitUsage and returns false.
bool ResolveSettings(const SettingsSource& source, GallerySettings& settings, CliContext& context);

}  // namespace orv::cli
