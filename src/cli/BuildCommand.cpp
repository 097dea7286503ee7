// orv-cli build: the whole "Create Pages" road without a window.
#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>
#include <regex>

#include "cli/Cli.h"
#include "cli/SettingsOptions.h"
#include "cli/StreamMessages.h"
#include "core/generator/GalleryBuild.h"

namespace orv::cli {

namespace {

// The completion report is the command's output; every other message goes to the error
// stream as "CAPTION: TEXT".
class BuildMessages : public Messages {
 public:
  BuildMessages(std::ostream& out, std::ostream& err) : out_(out), errors_(err) {}
  using Messages::Show;
  MessageAnswer Show(const Message& message) override {
    static const std::regex report("[0-9]+ pages were created using [0-9]+ images\\.");
    if (message.caption == "Information" && std::regex_match(message.text, report)) {
      out_ << message.text << "\n";
      return MessageAnswer::Ok;
    }
    return errors_.Show(message);
  }

 private:
  std::ostream& out_;
  StreamMessages errors_;
};

}  // namespace

void AddBuildCommand(CLI::App& app, CliContext& context) {
  struct Options {
    SettingsSource source;
    bool open = false;
  };
  auto options = std::make_shared<Options>();
  CLI::App* build = app.add_subcommand(
      "build", "Create the gallery pages from the settings (defaults, --config, then every --set)");
  AddSettingsOptions(*build, options->source);
  build->add_flag("--open", options->open,
                  "Open the first page (the frameset in Frame View) when the pages are written");
  build->footer(
      "Prints \"N pages were created using M images.\" on success; every other message goes\n"
      "to stderr as \"CAPTION: TEXT\". Exit status: 0 pages written, 1 the build stopped,\n"
      "2 usage error. openFirstPage is ignored here: only --open opens a page.\n\n"
      "Examples:\n"
      "  orv-cli build --set outputDir=site --set thumbDir=site/thumbs \\\n"
      "      --set startFileName=gallery --set thumbPrefix=tn_\n"
      "  orv-cli build --config holiday.orv --set galleryView=0 --open");
  build->callback([options, &context] {
    GallerySettings settings;
    if (!ResolveSettings(options->source, settings, context))
      return;
    BuildMessages messages(context.out, context.err);
    RunState state;
    const BuildResult result = CreatePages(settings, state, messages, context.desktop);
    if (!result.ok()) {
      context.exitCode = kExitFailed;
      return;
    }
    if (options->open)
      context.desktop.OpenDocument(result.firstPagePath);
    context.exitCode = kExitOk;
  });
}

}  // namespace orv::cli
