// The options that every settings-taking subcommand shares: --config FILE and
// --set NAME=VALUE, applied after the defaults in that order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Cli.h"
#include "core/settings/Settings.h"

namespace orv::cli {

struct SettingsSource {
  std::string configFile;
  std::vector<std::string> sets;
};

void AddSettingsOptions(CLI::App& command, SettingsSource& source);

// Defaults, then the config file (its messages on the error stream), then every --set in
// order. On a usage error (unknown name, malformed value, unreadable config file) it prints
// the reason, sets context.exitCode to kExitUsage and returns false.
bool ResolveSettings(const SettingsSource& source, GallerySettings& settings, CliContext& context);

// "\\" stands for a backslash, "\n" for a line break and "\r" for a carriage return.
std::optional<std::string> UnescapeValue(std::string_view text);
std::string EscapeValue(std::string_view text);

}  // namespace orv::cli
