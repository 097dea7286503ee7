// orv-cli album PHOTOS_DIR OUT_DIR: the whole Album View site from a folder of photos, with the
// same run as the desktop program's Create Pages; and the same for build when albumView is on.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <ostream>

#include "cli/AlbumRun.h"
#include "cli/BuildDesktop.h"
#include "cli/Cli.h"
#include "cli/SettingsOptions.h"
#include "cli/StreamMessages.h"
#include "core/album/AlbumBuild.h"
#include "core/imaging/PhotoFormats.h"
#include "core/imaging/ThumbnailJob.h"

namespace orv::cli {

namespace {

// Warnings go to the error stream as they happen; on a terminal a one-line display of the
// count, the share done and the photo last done is redrawn a few times a second, and cleared
// before anything else is written there.
class AlbumPrinter : public AlbumObserver {
 public:
  // Keeps err by reference, so the stream must outlive the printer. With terminal false no
  // progress line is ever drawn, but warnings and failed photos are still written.
  AlbumPrinter(std::ostream& err, bool terminal, std::string command)
      : err_(err), terminal_(terminal), command_(std::move(command)) {}
  // Covers leaving the scope by an exception as well: the half-drawn line goes before other text
  // follows it. After an explicit Clear this does nothing.
  ~AlbumPrinter() override { Clear(); }

  void Warning(const std::string& text) override {
    Clear();
    err_ << "orv-cli: " << command_ << ": warning: " << text << "\n";
  }
  // A failure is written at once, ahead of both the terminal check and the time limit, so neither
  // can swallow it. It also wipes the progress line, which comes back with the next redraw that is
  // due.
  void PhotoDone(const AlbumProgress& progress, const AlbumFailure* failure) override {
    if (failure != nullptr) {
      Clear();
      err_ << "orv-cli: " << command_ << ": " << failure->photo << ": " << failure->reason << "\n";
    }
    if (!terminal_)
      return;
    const Clock::time_point now = Clock::now();
    // The last photo passes the time limit, so the line can end on the full count: 12/12 is drawn
    // even 10 ms after 11/12, while 11/12 that soon after 10/12 is skipped.
    if (progress.done != progress.toMake && now - shown_ < std::chrono::milliseconds(250))
      return;
    shown_ = now;
    char line[120];
    // The share is rounded down, so 199 of 200 shows 99% and 100% appears only once all are done.
    // The divisor is at least 1 because toMake may be 0.
    std::snprintf(line, sizeof line, "%zu/%zu %3zu%%  %zu failed  ", progress.done, progress.toMake,
                  progress.done * 100 / std::max<size_t>(1, progress.toMake), progress.failed);
    // The photo's name is cut to what fits a narrow terminal.
    err_ << "\r" << line << progress.photo.substr(0, 40) << "\x1b[K" << std::flush;
    drawn_ = true;
  }
  // drawn_ is set only after a draw on a terminal, so a redirected stream gets no escape codes
  // from here, and repeated calls write nothing more.
  void Clear() {
    if (drawn_)
      err_ << "\r\x1b[K" << std::flush;
    drawn_ = false;
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& err_;
  bool terminal_;
  std::string command_;
  bool drawn_ = false;
  Clock::time_point shown_;
};

}  // namespace

// Turns the settings into album parameters, checks them, builds the site and reports. Refusals and
// failures go to context.err, results to context.out; the return value is the exit status.
int RunAlbum(const GallerySettings& settings, CliContext& context, const std::string& command,
             int jobs, bool open) {
  StreamMessages messages(context.err, command);
  BuildDesktop desktop(context.err, command);
  Result<AlbumParams> params = AlbumParamsFromSettings(settings, messages, desktop);
  if (!params) {
    context.err << "orv-cli: " << command << ": " << params.reason() << "\n";
    return kExitFailed;
  }
  // Set before the check, so that what is checked is exactly what BuildAlbum gets.
  params->jobs = jobs;
  if (Status checked = CheckAlbumParams(*params); !checked) {
    context.err << "orv-cli: " << command << ": " << checked.reason() << "\n";
    return kExitFailed;
  }
  // isatty only tells about the process's own stderr. The address comparison keeps the progress
  // line out of any other stream that context.err may refer to.
  const bool terminal = &context.err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
  AlbumPrinter printer(context.err, terminal, command);
  const std::atomic<bool> neverStop{false};
  Result<AlbumResult> result = BuildAlbum(*params, printer, neverStop);
  // The progress line has no line break of its own, so it must go before the results are written,
  // even those on the other stream.
  printer.Clear();
  if (!result) {
    context.err << "orv-cli: " << command << ": " << result.reason() << "\n";
    return kExitFailed;
  }
  for (const std::string& removed : result->removed)
    context.out << "removed " << removed << "\n";
  if (result->NothingChanged()) {
    context.out << "Nothing changed: every image and page is up to date.\n";
  } else {
    context.out << result->imagesMade << " photos made, " << result->pagesWritten
                << " pages written, " << result->removed.size() << " files removed.\n";
  }
  context.out << AlbumSummary(*result) << "\n";
  // Tried even when some photos failed, since the build itself gave a result. A page that won't
  // open makes the whole command fail.
  if (open && !context.desktop.OpenDocument(result->firstPage)) {
    context.err << "orv-cli: " << command << ": couldn't open " << result->firstPage << "\n";
    return kExitFailed;
  }
  return result->failed > 0 ? kExitFailed : kExitOk;
}

void AddAlbumCommand(CLI::App& app, CliContext& context) {
  struct Options {
    std::string photosDir;
    std::string outDir;
    std::string title;
    int jobs = 0;
    bool open = false;
    SettingsSource source;
  };
  // CLI11 writes into these fields while parsing, after this function has returned. The callback's
  // copy of the pointer keeps them alive; context is held by reference and must outlive the parse.
  auto options = std::make_shared<Options>();
  CLI::App* album = app.add_subcommand(
      "album",
      "Make a photo site from PHOTOS_DIR in OUT_DIR: an album for the folder and each subfolder "
      "that holds photos, with thumbnails, web copies and a viewer");
  album->add_option("PHOTOS_DIR", options->photosDir, "Folder holding the photos (photosDir)")
      ->required();
  album->add_option("OUT_DIR", options->outDir, "Folder the site is written to (outputDir)")
      ->required();
  CLI::Option* title =
      album->add_option("--title", options->title, "Title of the top album (pageTitle)");
  album->add_option("--jobs", options->jobs, "Photos made at once (default: one per core)")
      ->check(CLI::Range(0, kMaxThumbnailJobs));
  album->add_flag("--open", options->open, "Open the site's first page when it is written");
  AddSettingsOptions(*album, options->source);
  album->footer(
      "OUT_DIR/index.html opens the site; every image goes into OUT_DIR/images, and the pages\n"
      "name them relatively, so OUT_DIR can be copied to any web space or opened from a file.\n"
      "Photos are the files of every format orv-cli thumbs takes:\n  " +
      PhotoFormatList() +
      ".\nEvery image made of them is a JPEG. Hidden files and folders, and folders without\n"
      "photos, are left out. The album settings (orv-cli settings lists them)\n"
      "choose the order (albumOrder: listing, name or date; albumDescending), the sizes, what\n"
      "the viewer shows and the photos on a page.\n\n"
      "A rerun makes only the images of photos that changed, writes only pages whose bytes\n"
      "differ, and removes the files it made earlier for photos and albums that are gone,\n"
      "naming each; OUT_DIR/.orv-album lists the files ORV made, and no other file is ever\n"
      "removed or written over. OUT_DIR inside PHOTOS_DIR, and PHOTOS_DIR inside\n"
      "OUT_DIR/images, are refused before anything is written.\n\n"
      "A photo that cannot be read is named on stderr with the reason and left out; on a\n"
      "terminal stderr shows the progress. The last line reads:\n"
      "  N photos published, M failed.\n"
      "Exit status 0, 1 when any photo failed or the site could not be written, 2 for a\n"
      "usage error.\n\n"
      "Examples:\n"
      "  orv-cli album ~/photos/holiday ~/www/holiday --title \"Summer 2024\"\n"
      "  orv-cli album ~/photos ~/www/photos --set albumOrder=date --set albumShowDate=1");
  album->callback([options, title, &context] {
    PrepareHeapForManyBlocks();
    GallerySettings settings;
    if (!ResolveSettings(options->source, settings, context))
      return;
    // The folders are set after ResolveSettings, so the ones on the command line win over an
    // outputDir or photosDir from the settings.
    settings.added.photosDir = options->photosDir;
    settings.paths.outputDir = options->outDir;
    // Counting the option instead of testing for an empty text lets --title "" clear the title,
    // while leaving it out keeps the resolved pageTitle.
    if (title->count() > 0)
      settings.pageSetup.pageTitle = options->title;
    context.exitCode = RunAlbum(settings, context, "album", options->jobs, options->open);
  });
}

}  // namespace orv::cli
