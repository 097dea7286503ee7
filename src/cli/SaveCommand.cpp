// orv-cli save OUT: writes the settings as a config file, byte for byte what the desktop
// application's "Save Config" writes, or as a settings text for any name but *.orv.
#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>

#include "cli/Cli.h"
#include "cli/SettingsOptions.h"
#include "core/settings/SettingsFile.h"

namespace orv::cli {

// Only registers the subcommand. The work happens in the callback, which CLI11 runs once parsing
// has filled in the options.
void AddSaveCommand(CLI::App& app, CliContext& context) {
  struct Options {
    std::string outFile;
    SettingsSource source;
  };
  // CLI11 stores parsed values through references into this object, after this function has
  // returned. The callback's copy of the shared pointer keeps it alive for as long as the
  // subcommand can run.
  auto options = std::make_shared<Options>();
  CLI::App* save = app.add_subcommand(
      "save", "Write the settings (defaults, --config, then every --set) to a file");
  save->add_option("OUT", options->outFile,
                   "File to write: a config file for a name ending in .orv, otherwise a settings "
                   "text; - writes a config file to standard output")
      ->required()
      ->check(Completes(ValueKind::File));
  AddSettingsOptions(*save, options->source);
  save->footer(
      "A config file is written exactly as the desktop application's Save Config writes\n"
      "it. A settings text holds every setting as a NAME=VALUE line, as orv-cli settings\n"
      "prints them. An existing file is replaced only once the new one is complete. Exit\n"
      "status: 0 written, 1 not written (the reason on stderr), 2 usage error.\n\n"
      "Examples:\n"
      "  orv-cli save holiday.orv --config old.orv --set pageTitle=Holiday\n"
      "  orv-cli save holiday.conf --config holiday.orv\n"
      "  orv-cli save - --config - --set imageRows=3 < old.orv > new.orv");
  save->callback([options, &context] {
    GallerySettings settings;
    // ResolveSettings has already printed the reason and set the exit code, so a bare return is
    // enough.
    if (!ResolveSettings(options->source, settings, context))
      return;
    const auto failed = [&](const std::string& reason) {
      context.err << "orv-cli: save: " << reason << "\n";
      context.exitCode = kExitFailed;
    };
    // "-" has to be caught here, since WriteSettingsFile would be handed it as a path. The bytes
    // are built in full before any go out, so a failure to build them leaves standard output
    // empty.
    if (options->outFile == "-") {
      const Result<std::string> bytes = ConfigFileBytes(settings);
      if (!bytes)
        return failed(bytes.reason());
      // Unformatted output with an explicit length, so that zero bytes pass through and no width
      // set on the stream can pad the record.
      context.out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
      context.exitCode = kExitOk;
      return;
    }
    if (Status written = WriteSettingsFile(settings, options->outFile); !written)
      return failed(written.reason());
    context.exitCode = kExitOk;
  });
}

}  // namespace orv::cli
