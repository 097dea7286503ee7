// orv-cli build: the whole "Create Pages" road without a window.
#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>
#include <vector>

#include "cli/AlbumRun.h"
#include "cli/BuildDesktop.h"
#include "cli/Cli.h"
#include "cli/SettingsOptions.h"
#include "cli/StreamMessages.h"
#include "core/generator/GalleryBuild.h"
#include "core/platform/Strings.h"

namespace orv::cli {

namespace {

// The completion report is the command's output; every other message goes to the error
// stream in orv-cli's one form, "orv-cli: build: TEXT".
class BuildMessages : public Messages {
 public:
  BuildMessages(std::ostream& out, std::ostream& err) : out_(out), errors_(err, "build") {}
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

// The desktop program leaves out a snippet or links file it cannot read, without a word;
// here each one the build could not read gets a warning naming the setting, the file and the
// reason.
void WarnOfUnreadFiles(const std::vector<UnreadFile>& unreadFiles, std::ostream& err) {
  for (const UnreadFile& file : unreadFiles) {
    err << "orv-cli: build: warning: " << file.setting << ": couldn't read " << file.path << ": "
        << file.reason << "\n";
  }
}

// The pages are written whatever their addresses say; a kind of address that names no file is
// told once, with the count, the first file missing and the setting to look at.
void WarnOfMissingFiles(const std::vector<MissingAddresses>& missing, std::ostream& err) {
  for (const MissingAddresses& kind : missing) {
    err << "orv-cli: build: warning: "
        << Counted(kind.count, kind.what + " address names", kind.what + " addresses name")
        << " no file, e.g. " << kind.firstPath << "; set " << kind.setting << "\n";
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
      "to stderr as \"orv-cli: build: TEXT\". Exit status: 0 pages written, 1 the build stopped,\n"
      "2 usage error. openFirstPage is ignored here: only --open opens a page, and no\n"
      "other program is started; --open waits for the opener and exits 1 when it failed. A\n"
      "snippet or links file that cannot be read is left out of the pages, as the desktop\n"
      "application leaves it out, with a warning on stderr. Once the pages are written, every\n"
      "relative address they hold (thumbnails, full-size images, background image) is looked\n"
      "for beside them: each kind of address that names no file gets one warning, with the\n"
      "count, the first file missing and the web path to set.\n\\n"
      "With albumView on, build makes the Album View site from photosDir into outputDir,\n"
      "exactly as orv-cli album does.\n\n"
      "Examples:\n"
      "  orv-cli build --set outputDir=site --set thumbDir=site/thumbs --set thumbPrefix=tn_ \\\n"
      "      --set thumbWebPath=thumbs --set fullSizeWebPath=images --set startFileName=gallery\n"
      "  orv-cli build --config holiday.orv --set galleryView=0 --open");
  build->callback([options, &context] {
    PrepareHeapForManyBlocks();
    GallerySettings settings;
    if (!ResolveSettings(options->source, settings, context))
      return;
    if (settings.added.albumView) {
      context.exitCode = RunAlbum(settings, context, "build", 0, options->open);
      return;
    }
    BuildMessages messages(context.out, context.err);
    BuildDesktop desktop(context.err, "build");
    RunState state;
    const BuildResult result = CreatePages(settings, state, messages, desktop, true);
    WarnOfUnreadFiles(result.unreadFiles, context.err);
    WarnOfMissingFiles(result.missingAddresses, context.err);
    if (!result.ok()) {
      context.exitCode = kExitFailed;
      return;
    }
    if (options->open && !context.desktop.OpenDocument(result.firstPagePath)) {
      context.err << "orv-cli: build: couldn't open " << result.firstPagePath << "\n";
      context.exitCode = kExitFailed;
      return;
    }
    context.exitCode = kExitOk;
  });
}

}  // namespace orv::cli
