// orv-cli save OUT.orv: writes the settings as a config file, byte for byte what the desktop
// application's "Save Config" writes.
#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <ostream>

#include "cli/Cli.h"
#include "cli/SettingsOptions.h"
#include "cli/StreamMessages.h"
#include "core/settings/ConfigFile.h"

namespace orv::cli {

void AddSaveCommand(CLI::App& app, CliContext& context) {
  struct Options {
    std::string outFile;
    SettingsSource source;
  };
  auto options = std::make_shared<Options>();
  CLI::App* save = app.add_subcommand(
      "save", "Write the settings (defaults, --config, then every --set) to a config file");
  save->add_option("OUT", options->outFile, "Config file (.orv) to write; - writes standard output")
      ->required()
      ->check(Completes(ValueKind::File));
  AddSettingsOptions(*save, options->source);
  save->footer(
      "Writes the record exactly as the desktop application's Save Config does; an existing\n"
      "file is replaced only once the new one is complete. Exit status: 0 written, 1 not\n"
      "written (the reason on stderr), 2 usage error.\n\n"
      "Examples:\n"
      "  orv-cli save holiday.orv --config old.orv --set pageTitle=Holiday\n"
      "  orv-cli save - --config - --set imageRows=3 < old.orv > new.orv");
  save->callback([options, &context] {
    GallerySettings settings;
    if (!ResolveSettings(options->source, settings, context))
      return;
    StreamMessages messages(context.err);
    if (options->outFile == "-") {
      const std::optional<std::string> bytes = ConfigFileBytes(settings, messages);
      if (bytes)
        context.out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
      context.exitCode = bytes ? kExitOk : kExitFailed;
      return;
    }
    context.exitCode = SaveConfigFile(settings, options->outFile, messages) ? kExitOk : kExitFailed;
  });
}

}  // namespace orv::cli
