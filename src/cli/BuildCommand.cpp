// orv-cli build: the whole "Create Pages" road without a window.
#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>
#include <regex>
#include <utility>

#include "cli/AlbumRun.h"
#include "cli/BuildDesktop.h"
#include "cli/Cli.h"
#include "cli/SettingsOptions.h"
#include "cli/StreamMessages.h"
#include "core/generator/GalleryBuild.h"
#include "core/platform/FileContent.h"
#include "core/platform/FileSystem.h"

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

// The desktop program leaves out a snippet or links file it cannot read, without a word;
// here each one gets a warning naming the setting, the file and the reason.
void WarnOfUnreadableSnippets(const LinksScriptsSettings& linksScripts, std::ostream& err) {
  const std::pair<const char*, const std::string*> files[] = {
      {"headSectionFile", &linksScripts.headSectionFile},
      {"bodySectionFile", &linksScripts.bodySectionFile},
      {"imagesHrefFile", &linksScripts.imagesHrefFile},
      {"linksFile", &linksScripts.linksFile},
  };
  for (const auto& [setting, path] : files) {
    if (path->empty())
      continue;
    if (const Result<std::string> read = ReadWholeFile(*path); !read) {
      err << "orv-cli: warning: " << setting << ": couldn't read " << *path << ": " << read.reason()
          << "\n";
    }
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
      "the pages, as the desktop application leaves it out, with a warning on stderr.\n"
      "With albumView on, build makes the Album View site from photosDir into outputDir,\n"
      "exactly as orv-cli album does.\n\n"
      "Examples:\n"
      "  orv-cli build --set outputDir=site --set thumbDir=site/thumbs \\\n"
      "      --set startFileName=gallery --set thumbPrefix=tn_\n"
      "  orv-cli build --config holiday.orv --set galleryView=0 --open");
  build->callback([options, &context] {
    GallerySettings settings;
    if (!ResolveSettings(options->source, settings, context))
      return;
    if (settings.album.albumView) {
      context.exitCode = RunAlbum(settings, context, "build", 0, options->open);
      return;
    }
    BuildMessages messages(context.out, context.err);
    BuildDesktop desktop(context.err);
    RunState state;
    const BuildResult result = CreatePages(settings, state, messages, desktop);
    if (result.ok() || result.outcome == BuildResult::Outcome::WriteFailed)
      WarnOfUnreadableSnippets(settings.linksScripts, context.err);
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
