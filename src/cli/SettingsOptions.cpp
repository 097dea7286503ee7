/*
 * Declares the shared settings options on a subcommand and later turns what was parsed into one
 * settings object. AddSettingsOptions binds the options to a SettingsSource, which must outlive
 * parsing. ResolveSettings then runs from the subcommand's callback, layering the file and the
 * assignments over the defaults. It stops at the first refusal, with the message printed and the
 * exit code set, so callers just return on false.
 */
#include "cli/SettingsOptions.h"

#include <CLI/CLI.hpp>
#include <istream>
#include <iterator>
#include <ostream>

#include "cli/StreamMessages.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsTable.h"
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
  // Each --set takes exactly one value, so in "save --set imageRows=3 OUT" the OUT stays a
  // positional argument. take_all keeps the values of repeated options, in the order given.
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
  // Bad usage (no NAME=, a name no setting has) exits 2; a file that cannot be read or a value
  // a setting cannot take, 1.
  const auto refused = [&](const std::string& reason, int code) {
    context.err << prefix << reason << "\n";
    context.exitCode = code;
    return false;
  };
  // Whatever the caller passed in is discarded. After a false return the object may hold some of
  // the changes, so it should not be used.
  settings = GallerySettings();
  if (!source.configFile.empty()) {
    StreamMessages messages(context.err, source.command);
    const bool fromInput = source.configFile == "-";
    const std::string where = fromInput ? "standard input" : source.configFile;
    // Gives both sources one result type, so the refusal and the warning below serve file and
    // standard input alike.
    const auto load = [&]() -> Result<ConfigLoaded> {
      if (!fromInput)
        return ReadSettingsFile(settings, source.configFile, messages);
      // Stream buffer iterators skip no whitespace, so the bytes arrive unaltered.
      const std::string bytes(std::istreambuf_iterator<char>(*context.in), {});
      if (context.in->bad())
        return Fail("couldn't read the settings from standard input");
      return SetFromSettingsBytes(settings, bytes, where, messages);
    };
    const Result<ConfigLoaded> loaded = load();
    if (!loaded)
      return refused(loaded.reason(), kExitFailed);
    // Only a warning: the loaded values stay, and the assignments still follow.
    if (!loaded->wholeRecord)
      context.err << prefix << "warning: " << where
                  << ": not a 4652-byte config record; read as one\n";
  }
  for (const std::string& assignment : source.sets) {
    if (Status set = SetSettingFromAssignment(settings, assignment); !set) {
      // Picks the exit code for a refused assignment. With "imageRows=x", eq is 9 and the name
      // "imageRows" is found, so the value is at fault: kExitFailed. "imageRows" alone has no "="
      // and gives kExitUsage.
      const size_t eq = assignment.find('=');
      const bool known = eq != std::string::npos && FindSetting(assignment.substr(0, eq));
      return refused("--set " + assignment + ": " + set.reason(), known ? kExitFailed : kExitUsage);
    }
  }
  return true;
}

}  // namespace orv::cli
