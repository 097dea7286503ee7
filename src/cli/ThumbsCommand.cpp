// orv-cli thumbs PHOTOS_DIR: makes the thumbnails of a folder of photos, named so that the
// gallery links each to its photo, with the same plan and run as the desktop's dialog.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "cli/Cli.h"
#include "cli/SettingsOptions.h"
#include "cli/ShellQuote.h"
#include "core/imaging/PhotoFormats.h"
#include "core/imaging/ThumbnailJob.h"
#include "core/platform/Strings.h"

namespace orv::cli {

namespace {

// Registers the thumbs subcommand and carries it out. AddThumbsCommand binds its options to one
// shared ThumbsOptionsGiven, and the subcommand's callback passes that to RunThumbsCommand once
// the command line is parsed. There the options given win over the resolved settings, the
// parameters are checked, and a plan is made. The plan is either printed (--dry-run) or run with a
// ProgressPrinter watching. Path pairs and the closing summary go to context.out, messages and
// progress to context.err, and the exit status lands in context.exitCode.
struct ThumbsOptionsGiven {
  std::string photosDir;
  std::string out;
  std::string prefix;
  std::string size;
  // The parser leaves a field alone when its option is absent, so the initial values here are the
  // real defaults; the help of --quality repeats this number.
  int quality = 85;
  int jobs = 0;
  // Kept as text because of the K, M and G suffixes; empty means that the limit stays at its
  // default.
  std::string maxPixels;
  bool force = false;
  bool dryRun = false;
  bool null = false;
  bool quiet = false;
  SettingsSource source;
};

int UsageError(CliContext& context, const std::string& text) {
  context.err << "orv-cli: thumbs: " << text << "\n";
  return kExitUsage;
}

// "WxH", both from 1 to the largest side a thumbnail may have.
std::optional<ImageSize> ParseSize(const std::string& text) {
  // The first x splits the text, so a second one ends up in the height: "120x90x5" gives "90x5",
  // which the digit check refuses. "x90" and "120x" lack a side and are refused here.
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos || x == 0 || x + 1 == text.size())
    return std::nullopt;
  const std::string w = text.substr(0, x);
  const std::string h = text.substr(x + 1);
  // Signs and spaces are not digits and are refused too. At most six digits keep each side below
  // 1,000,000, well inside an int.
  if (w.find_first_not_of("0123456789") != std::string::npos ||
      h.find_first_not_of("0123456789") != std::string::npos || w.size() > 6 || h.size() > 6) {
    return std::nullopt;
  }
  return ImageSize{Atoi(w), Atoi(h)};
}

// A number of pixels: digits, and after them K, M or G for thousands, millions or billions
// ("250M"); from 1 to the most any header can claim.
std::optional<uint64_t> ParsePixels(const std::string& text) {
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
    ++digits;
  // At most ten digits, then at most one more character. This keeps std::stoull from throwing and
  // the products below from overflowing: 9,999,999,999 with G is just under 10^19, and a uint64_t
  // holds about 1.8 * 10^19.
  if (digits == 0 || digits > 10 || text.size() > digits + 1)
    return std::nullopt;
  uint64_t pixels = std::stoull(text.substr(0, digits));
  // "250M" has three digits and one character left, so 250 is multiplied by 1,000,000 to give
  // 250,000,000.
  if (digits < text.size()) {
    switch (text[digits]) {
      case 'k':
      case 'K':
        pixels *= 1000;
        break;
      case 'm':
      case 'M':
        pixels *= 1000000;
        break;
      case 'g':
      case 'G':
        pixels *= 1000000000;
        break;
      default:
        return std::nullopt;
    }
  }
  // Zero gets this far, also as "0K", and is refused here with whatever exceeds the limit after
  // its suffix is applied.
  if (pixels < 1 || pixels > kLargestMaxPixels)
    return std::nullopt;
  return pixels;
}

// How the progress is shown on the error stream: not at all (it is no terminal, or -q), as one
// line redrawn in place, or, on a terminal that cannot move its cursor (TERM unset or dumb), as
// a plain line at every tenth of the run.
enum class ProgressStyle { None, Redrawn, Lines };

ProgressStyle ProgressStyleFor(const CliContext& context, bool quiet) {
  // The terminal test asks about descriptor 2, which says something about context.err only when
  // that is std::cerr itself; a caller's own stream gets no progress.
  if (quiet || &context.err != &std::cerr || ::isatty(STDERR_FILENO) != 1)
    return ProgressStyle::None;
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0)
    return ProgressStyle::Lines;
  return ProgressStyle::Redrawn;
}

// Failures go to the error stream as they happen, the photo's name quoted as rename quotes
// names. The redrawn display of the count, the share done, the failures and the rate changes a
// few times a second and is cleared before anything else is written there.
class ProgressPrinter : public ThumbnailObserver {
 public:
  ProgressPrinter(std::ostream& err, ProgressStyle style) : err_(err), style_(style) {}

  // The rate shown by PhotoDone is measured from this moment, so it has to come before the first
  // photo is reported.
  void RunStarted(const ThumbnailPlan&) override { start_ = Clock::now(); }
  // A failure is printed in each style, also in None, so -q still names the photos that failed.
  // Only the progress after it depends on the style.
  void PhotoDone(const ThumbnailProgress& progress, const ThumbnailFailure* failure) override {
    if (failure != nullptr) {
      // Wipes the redrawn line first, or the message would start in the middle of it. In the other
      // styles nothing is drawn and this does nothing.
      Clear();
      err_ << "orv-cli: thumbs: " << ShellQuote(failure->photoName) << ": " << failure->reason
           << (failure->overPixelLimit ? "; use --max-pixels" : "") << "\n";
    }
    if (style_ == ProgressStyle::Lines) {
      // Whole tenths, rounded down: of 25 photos, 2 done give 20 / 25 = 0 and 3 done give 30 / 25
      // = 1, so the first line appears at the third photo. A run with nothing to make counts as
      // complete, which also avoids dividing by zero.
      const size_t tenths = progress.toMake == 0 ? 10 : progress.done * 10 / progress.toMake;
      if (tenths > tenthsShown_) {
        tenthsShown_ = tenths;
        err_ << progress.done << "/" << progress.toMake << " "
             << (progress.toMake == 0 ? 100 : progress.done * 100 / progress.toMake) << "%  "
             << progress.failed << " failed\n"
             << std::flush;
      }
      return;
    }
    if (style_ != ProgressStyle::Redrawn)
      return;
    const Clock::time_point now = Clock::now();
    // Redraws at most four times a second, with two exceptions: the last photo, so that the final
    // count is shown, and a failure, because its message has just cleared the line.
    if (progress.done != progress.toMake && now - shown_ < std::chrono::milliseconds(250) &&
        failure == nullptr) {
      return;
    }
    shown_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    char line[160];
    // The rate is the average since the start: 30 photos in 12 seconds show as 2.5/s. snprintf
    // cuts the text at the buffer's end should it ever be longer.
    std::snprintf(
        line, sizeof line, "%zu/%zu %3zu%%  %zu failed  %.1f/s", progress.done, progress.toMake,
        progress.toMake == 0 ? 100 : progress.done * 100 / progress.toMake, progress.failed,
        seconds > 0 ? static_cast<double>(progress.done) / seconds : 0.0);
    // The carriage return goes back to the first column, and the escape sequence erases what a
    // longer earlier text left to the right. There is no newline, hence the flush.
    err_ << "\r" << line << "\x1b[K" << std::flush;
    drawn_ = true;
  }
  void RunEnded(const ThumbnailResult&) override { Clear(); }

 private:
  using Clock = std::chrono::steady_clock;
  // May be called at any time and repeatedly: drawn_ records whether a progress line is on the
  // screen, and without one nothing is written.
  void Clear() {
    if (drawn_)
      err_ << "\r\x1b[K" << std::flush;
    drawn_ = false;
  }

  std::ostream& err_;
  ProgressStyle style_;
  // The last tenth printed in the Lines style. Starting at 0, it holds back any line until a full
  // tenth is done.
  size_t tenthsShown_ = 0;
  bool drawn_ = false;
  Clock::time_point start_;
  Clock::time_point shown_;
};

// The three flags tell an option given as empty from one left out: --prefix "" replaces the
// settings' thumbPrefix with no prefix at all. Returns the exit status.
int RunThumbsCommand(ThumbsOptionsGiven& given, bool outGiven, bool prefixGiven, bool sizeGiven,
                     CliContext& context) {
  PrepareHeapForManyBlocks();
  GallerySettings settings;
  // The callback assigns the returned value to context.exitCode, so returning that same field
  // keeps the status already there.
  if (!ResolveSettings(given.source, settings, context))
    return context.exitCode;

  ThumbnailParams params;
  params.photosDir = given.photosDir;
  params.thumbDir = outGiven ? given.out : settings.paths.thumbDir;
  params.prefix = prefixGiven ? given.prefix : settings.paths.thumbPrefix;
  if (sizeGiven) {
    const std::optional<ImageSize> size = ParseSize(given.size);
    if (!size)
      return UsageError(context, "--size takes WIDTHxHEIGHT, for example 120x120");
    params.box = *size;
  } else {
    // The cell sizes are text in the settings and do not pass through ParseSize;
    // CheckThumbnailParams below sees the box from either source.
    params.box = {Atoi(settings.imageLayout.cellWidth), Atoi(settings.imageLayout.cellHeight)};
  }
  if (!given.maxPixels.empty()) {
    const std::optional<uint64_t> pixels = ParsePixels(given.maxPixels);
    if (!pixels) {
      return UsageError(context, "--max-pixels takes a number of pixels from 1 to " +
                                     std::to_string(kLargestMaxPixels) +
                                     ", for example 250000000 or 250M");
    }
    params.limits.maxPixels = *pixels;
  }
  params.quality = given.quality;
  params.jobs = given.jobs;
  params.force = given.force;
  // Tested ahead of the general check so that the message can name the option and the setting that
  // supply the folder.
  if (params.thumbDir.empty())
    return UsageError(context,
                      "give the thumbnails folder with --out DIR (or a config's thumbDir)");
  if (const Status checked = CheckThumbnailParams(params); !checked)
    return UsageError(context, checked.reason());

  // Found now, loaded only when a photo must be read.
  ImagingModule imaging = ImagingModule::ForThisProgram();
  // Everything refused before this point is a usage error; from here on a failure returns
  // kExitFailed.
  const Result<ThumbnailPlan> plan = PlanThumbnails(params);
  if (!plan) {
    context.err << "orv-cli: thumbs: " << plan.reason() << "\n";
    return kExitFailed;
  }
  // -q wins over -0 when both are given. The style matters to the dry run only.
  const PairStyle style = given.quiet  ? PairStyle::None
                          : given.null ? PairStyle::NulEnded
                                       : PairStyle::Quoted;
  if (given.dryRun) {
    for (const Message& note : plan->jobPlan.notes)
      context.err << "orv-cli: thumbs: " << note.text << "\n";
    // Collected in full and written in one go, after the notes have gone to the error stream.
    std::string text;
    for (const PlannedThumbnail& photo : plan->photos) {
      if (!photo.upToDate)
        AppendPathPair(text, plan->PhotoPath(photo), plan->ThumbPath(photo), style);
    }
    // A script that reads NUL-ended names wants nothing else on the stream.
    if (style == PairStyle::Quoted) {
      text += Counted(plan->toMake, "thumbnail", "thumbnails") + " to make, " +
              std::to_string(plan->upToDate) + " up to date.\n";
    }
    context.out << text;
    return kExitOk;
  }

  ProgressPrinter printer(context.err, ProgressStyleFor(context, given.quiet));
  // RunThumbnails wants a flag that can stop it; here nothing ever sets it, so the run goes
  // through to its end.
  const std::atomic<bool> neverStop{false};
  const ThumbnailResult result = RunThumbnails(params, *plan, imaging, printer, neverStop);
  for (const Message& note : result.notes)
    context.err << "orv-cli: thumbs: " << note.text << "\n";
  // An error of the run as a whole ends without a summary, while failures of single photos still
  // get one; both return kExitFailed.
  if (!result.error.empty()) {
    context.err << "orv-cli: thumbs: " << result.error << "\n";
    return kExitFailed;
  }
  if (!given.quiet)
    context.out << ThumbnailSummary(result) << "\n";
  return result.failed > 0 ? kExitFailed : kExitOk;
}

}  // namespace

// The options hold references to the fields of `given` and the callback runs long after this
// function has returned, so the struct is shared with the callback. `context` is held by reference
// and must outlive the parsing.
void AddThumbsCommand(CLI::App& app, CliContext& context) {
  auto given = std::make_shared<ThumbsOptionsGiven>();
  CLI::App* thumbs = app.add_subcommand(
      "thumbs",
      "Make the thumbnails of the photos in PHOTOS_DIR (" + PhotoFormatList() +
          "), each named prefix + the photo's name (with .jpg for TIFF, HEIC and AVIF), fitted "
          "inside a box with the aspect kept");
  // Completes attaches the kind of word expected here, which CompletionOf in CliDocs.cpp reads
  // back for the bash completion.
  thumbs->add_option("PHOTOS_DIR", given->photosDir, "Folder holding the photos")
      ->required()
      ->check(Completes(ValueKind::Directory));
  CLI::Option* out =
      thumbs->add_option("--out", given->out, "Thumbnails folder, made when missing (thumbDir)")
          ->type_name("DIR")
          ->check(Completes(ValueKind::Directory));
  CLI::Option* prefix =
      thumbs->add_option("--prefix", given->prefix, "Put before each photo's name (thumbPrefix)")
          ->type_name("PREFIX")
          ->check(Completes(ValueKind::Text));
  CLI::Option* size =
      thumbs
          ->add_option("--size", given->size,
                       "Largest WIDTHxHEIGHT of a thumbnail (cellWidth x cellHeight, 120x120)")
          ->type_name("WxH")
          ->check(Completes(ValueKind::Text));
  thumbs->add_option("--quality", given->quality, "JPEG quality (default 85)")
      ->check(CLI::Range(1, 100));
  // The range starts at 0 so that the default can also be written out.
  thumbs->add_option("--jobs", given->jobs, "Photos made at once (default: one per core)")
      ->check(CLI::Range(0, kMaxThumbnailJobs));
  thumbs->add_option("--max-pixels", given->maxPixels,
                     "Largest photo read, in pixels (width x height; 100M by default); a number "
                     "may end in K, M or G");
  thumbs->add_flag("--force", given->force, "Make every thumbnail again, also when up to date");
  thumbs->add_flag("--dry-run", given->dryRun,
                   "Print PHOTO -> THUMBNAIL for each to make; make none");
  thumbs->add_flag("-0,--null", given->null,
                   "With --dry-run, print PHOTO and THUMBNAIL each followed by a NUL byte, "
                   "unquoted, and no count");
  thumbs->add_flag("-q,--quiet", given->quiet, "Print nothing but errors");
  AddSettingsOptions(*thumbs, given->source);
  // The man page is made from this text too: a blank line separates paragraphs, line breaks inside
  // them are refilled, and only a paragraph starting with "Examples:" keeps its lines.
  thumbs->footer(
      "--out, --prefix and --size default to the settings' thumbDir, thumbPrefix and cell width\n"
      "x height (after --config and --set). A thumbnail newer than its photo, whole and of the\n"
      "size this run gives is up to date and kept; a photo whose name carries the prefix is taken\n"
      "for a thumbnail and left out. The thumbnails folder keeps a hidden manifest, .orv-photos,\n"
      "of each photo's size and time and the thumbnail made from it, so that a rerun decides\n"
      "without opening a thumbnail: a photo changed, added or cut short and a thumbnail deleted\n"
      "are made again (a thumbnail cut short after it was made is caught only with --force or\n"
      "without the manifest); a damaged manifest is reported and made again. The gallery's scan\n"
      "takes images only, so the manifest changes no page; the Thumbnails File Editor lists it\n"
      "with the folder's other files (leave it out of a thumbnails file). Each thumbnail is\n"
      "written to a temporary file and renamed into place; a run that would write over the\n"
      "photos (the same folder, no prefix) is refused. A JPEG, GIF (the first frame), PNG or\n"
      "WebP photo gets a thumbnail in its own format and name; a TIFF, HEIC or AVIF photo gets\n"
      "a JPEG named with .jpg in place of its suffix (IMG_1.HEIC: tn_IMG_1.jpg). Thumbnails\n"
      "are upright, in sRGB and without metadata. A format the installed libvips cannot read\n"
      "is reported for each such photo.\n\n"
      "A photo over --max-pixels, a JPEG of more than 100 scans and a GIF of more than 20000\n"
      "frames are refused from their headers, before any of them is decoded; a JPEG whose data\n"
      "ends early is refused whatever bytes follow it.\n"
      "A photo that cannot be read is named on stderr with the reason and the run goes on; on\n"
      "a terminal stderr shows the progress, redrawn on one line, or a plain line at every\n"
      "tenth of the run where the terminal cannot move its cursor (TERM unset or dumb). Names\n"
      "print quoted as rename quotes them; -q prints nothing but errors. The last line reads:\n"
      "  N thumbnails made, M up to date, K failed.\n"
      "Exit status 0, 1 when any photo failed, 2 for a usage error.\n\n"
      "Examples:\n"
      "  orv-cli thumbs ~/photos/holiday --out site/thumbs --prefix tn_\n"
      "  orv-cli thumbs ~/photos/holiday --config holiday.orv --size 160x120 --force");
  // count() is read here and not earlier, because it is zero until the command line has been
  // parsed.
  thumbs->callback([given, out, prefix, size, &context] {
    context.exitCode =
        RunThumbsCommand(*given, out->count() > 0, prefix->count() > 0, size->count() > 0, context);
  });
}

}  // namespace orv::cli
