#include "cli/Cli.h"

#include <CLI/CLI.hpp>
#include <ostream>

namespace orv::cli {

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           Desktop& desktop) {
  CliContext context{out, err, desktop};
  CLI::App app{"ORV turns a folder of thumbnails into static HTML gallery pages.", "orv-cli"};
  app.require_subcommand(1);
  AddBuildCommand(app, context);
  AddSettingsCommand(app, context);
  AddSaveCommand(app, context);
  AddRenameCommand(app, context);
  AddThumbsCommand(app, context);
  // Set last: a subcommand takes its parent's footer when it is created.
  app.footer(
      "Settings are named as \"orv-cli settings\" prints them; --set NAME=VALUE\n"
      "may be given many times and is applied in order, after --config.\n\n"
      "Examples:\n"
      "  orv-cli build --config holiday.orv --set outputDir=/srv/www/holiday --open\n"
      "  orv-cli settings --set imageRows=3 --set imageCols=5\n"
      "  orv-cli save holiday.orv --set headerText=Holiday --set imageRows=3\n"
      "  orv-cli rename ~/photos/holiday --new-name holiday --sort date --dry-run\n"
      "  orv-cli help build");

  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return kExitOk;
  } catch (const CLI::CallForAllHelp&) {
    out << app.help("", CLI::AppFormatMode::All);
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    err << "orv-cli: " << e.what() << "\n";
    return kExitUsage;
  }
  return context.exitCode;
}

}  // namespace orv::cli
