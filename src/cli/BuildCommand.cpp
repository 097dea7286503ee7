// orv-cli build: the whole "Create Pages" road without a window.
#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>
#include <vector>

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
  MessageAnswer Show(const Message& message) override {
    if (message.kind == MessageKind::Report) {
      out_ << message.text << "\n";
      return MessageAnswer::Ok;
    }
    return errors_.Show(message);
  }

 private:
  std::ostream& out_;
  StreamMessages errors_;
};

// The build's shell: a tool without a window starts nothing by itself. Where the desktop
// program would open a thumbnails file in the text editor, it says what to correct instead.
class BuildDesktop : public Desktop {
 public:
  explicit BuildDesktop(std::ostream& err) : err_(err) {}
  bool OpenDocument(const std::string&) override { return false; }
  Status StartProgram(const std::string&, const std::vector<std::string>&) override {
    return Fail("orv-cli starts no program");
  }
  Status OpenInTextEditor(const std::string& path) override {
    // Only a thumbnails file whose directory line is wrong is ever opened for correction.
    err_ << "orv-cli: correct the directory on line 2 of " << path << "\n";
    return Ok();
  }

 private:
  std::ostream& err_;
};

// The desktop program leaves out a snippet or links file it cannot read, without a word;
// here each one the build could not read gets a warning naming the setting, the file and the
// reason.
void WarnOfUnreadFiles(const std::vector<UnreadFile>& unreadFiles, std::ostream& err) {
  for (const UnreadFile& file : unreadFiles) {
    err << "orv-cli: warning: " << file.setting << ": couldn't read " << file.path << ": "
        << file.reason << "\n";
  }
}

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
      "2 usage error. openFirstPage is ignored here: only --open opens a page, and no\n"
      "other program is started. A snippet or links file that cannot be read is left out of\n"
      "the pages, as the desktop application leaves it out, with a warning on stderr.\n\n"
      "Examples:\n"
      "  orv-cli build --set outputDir=site --set thumbDir=site/thumbs \\\n"
      "      --set startFileName=gallery --set thumbPrefix=tn_\n"
      "  orv-cli build --config holiday.orv --set galleryView=0 --open");
  build->callback([options, &context] {
    GallerySettings settings;
    if (!ResolveSettings(options->source, settings, context))
      return;
    BuildMessages messages(context.out, context.err);
    BuildDesktop desktop(context.err);
    RunState state;
    const BuildResult result = CreatePages(settings, state, messages, desktop);
    WarnOfUnreadFiles(result.unreadFiles, context.err);
    if (!result.ok()) {
      context.exitCode = kExitFailed;
      return;
    }
    if (options->open && !context.desktop.OpenDocument(result.firstPagePath)) {
      context.err << "orv-cli: couldn't open " << result.firstPagePath << "\n";
      context.exitCode = kExitFailed;
      return;
    }
    context.exitCode = kExitOk;
  });
}

}  // namespace orv::cli
