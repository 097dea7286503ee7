// orv-cli settings: every setting as NAME=VALUE; and orv-cli help SUBCOMMAND.
#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>

#include "cli/Cli.h"
#include "cli/SettingsOptions.h"
#include "core/settings/SettingsText.h"

namespace orv::cli {

namespace {

void AddHelpCommand(CLI::App& app, CliContext& context) {
  // Stays empty when no SUBCOMMAND is given, which the callback takes as a request for the
  // overview.
  auto name = std::make_shared<std::string>();
  CLI::App* help = app.add_subcommand("help", "Show the help of a subcommand");
  help->add_option("SUBCOMMAND", *name, "A subcommand; without one, the overview")
      ->check(Completes(ValueKind::Command));
  help->callback([name, &app, &context] {
    if (name->empty()) {
      context.out << Overview(app);
      return;
    }
    // This check must come before get_subcommand below, which throws for a name CLI11 does not
    // know.
    if (!IsCommand(app, *name)) {
      context.exitCode = UnknownCommand(app, *name, context.err);
      return;
    }
    // Passing the program's name puts it before the subcommand's in the usage line.
    context.out << app.get_subcommand(*name)->help(app.get_name());
  });
}

}  // namespace

void AddSettingsCommand(CLI::App& app, CliContext& context) {
  // Shared with the callback because CLI11 writes the parsed options into it after this function
  // returns.
  auto source = std::make_shared<SettingsSource>();
  CLI::App* settings = app.add_subcommand(
      "settings", "Print every setting as NAME=VALUE (defaults, --config, then every --set)");
  AddSettingsOptions(*settings, *source);
  settings->footer(
      "Flags print as 1 or 0; a backslash, line break and carriage return in a value print\n"
      "as \\\\, \\n and \\r, the form --set takes. What it prints is a settings text:\n"
      "--config reads it back, and the desktop application opens it.\n\n"
      "Examples:\n"
      "  orv-cli settings --config holiday.orv --set imageRows=3\n"
      "  orv-cli settings --config holiday.orv > holiday.conf");
  settings->callback([source, &context] {
    GallerySettings values;
    if (!ResolveSettings(*source, values, context))
      return;
    // Reached only when the file and every --set were accepted, so a refused run prints no
    // settings.
    context.out << SettingsText(values);
    context.exitCode = kExitOk;
  });

  // The help subcommand is registered from here, so a caller must not add it again: CLI11 rejects
  // a second subcommand of the same name.
  AddHelpCommand(app, context);
}

}  // namespace orv::cli
