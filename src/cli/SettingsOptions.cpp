#include "cli/SettingsOptions.h"

#include <CLI/CLI.hpp>
#include <istream>
#include <iterator>
#include <ostream>

#include "cli/StreamMessages.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsText.h"

namespace orv::cli {

void AddSettingsOptions(CLI::App& command, SettingsSource& source) {
  source.command = command.get_name();
  command
      .add_option("--config", source.configFile,
                  "Settings to load after the defaults, before any --set: a config file (.orv) "
                  "or a settings text (any other name, as orv-cli settings prints it); - reads "
                  "either from standard input")
      ->type_name("FILE")
      ->check(Completes(ValueKind::File));
  command
      .add_option("--set", source.sets,
                  "NAME=VALUE: set one setting (repeatable, applied in order)")
      ->type_name("NAME=VALUE")
      ->check(Completes(ValueKind::Setting))
      ->expected(1)
      ->allow_extra_args(false)
      ->take_all();
}

bool ResolveSettings(const SettingsSource& source, GallerySettings& settings, CliContext& context) {
  const std::string prefix = "orv-cli: " + (source.command.empty() ? "" : source.command + ": ");
  const auto usageError = [&](const std::string& reason) {
    context.err << prefix << reason << "\n";
    context.exitCode = kExitUsage;
    return false;
  };
  settings = GallerySettings();
  if (!source.configFile.empty()) {
    StreamMessages messages(context.err);
    const bool fromInput = source.configFile == "-";
    const std::string where = fromInput ? "standard input" : source.configFile;
    const auto load = [&]() -> Result<ConfigLoaded> {
      if (!fromInput)
        return ReadSettingsFile(settings, source.configFile, messages);
      const std::string bytes(std::istreambuf_iterator<char>(*context.in), {});
      if (context.in->bad())
        return Fail("couldn't read the settings from standard input");
      return SetFromSettingsBytes(settings, bytes, where, messages);
    };
    const Result<ConfigLoaded> loaded = load();
    if (!loaded)
      return usageError(loaded.reason());
    if (!loaded->wholeRecord)
      context.err << prefix << "warning: " << where
                  << ": not a 4652-byte config record; read as one\n";
  }
  for (const std::string& assignment : source.sets) {
    if (Status set = SetSettingFromAssignment(settings, assignment); !set)
      return usageError("--set " + assignment + ": " + set.reason());
  }
  return true;
}

}  // namespace orv::cli
