// orv-cli rename DIR [FILE...]: renames files of a directory into a numbered series, exactly as
// the Batch Rename dialog names them, with the same run loop and the same no-replace rename;
// --undo takes a run back from its journal, --list-journals shows the runs that can be.
#include <CLI/CLI.hpp>
#include <atomic>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string_view>

#include "cli/Cli.h"
#include "cli/ShellQuote.h"
#include "cli/StreamMessages.h"
#include "core/platform/FileSystem.h"
#include "core/platform/Strings.h"
#include "core/rename/RenameJournal.h"
#include "core/rename/RenameListModel.h"
#include "core/rename/RenamePreflight.h"
#include "core/rename/RenameRequest.h"
#include "core/rename/RenameScan.h"
#include "core/rename/RenameUndo.h"
#include "core/rename/RenameWorker.h"

namespace orv::cli {

namespace {

struct RenameOptionsGiven {
  std::string dir;
  std::vector<std::string> files;
  std::string newName;
  bool newNameGiven = false;
  bool keepName = false;
  std::string start;
  std::string at = "end";
  std::string sort = "name";
  bool dryRun = false;
  bool null = false;
  bool quiet = false;
  bool undoGiven = false;
  std::string undo;  // "last" (or empty) or a journal
  bool listJournals = false;
};

// How each renamed file is printed: "OLD -> NEW" with each path quoted for the shell where it
// needs it, "OLD\0NEW\0" for scripts, or nothing.
struct RenamePrinter {
  std::ostream& out;
  bool null = false;
  bool quiet = false;
  // Every path printed starts with this many bytes that need no quotes (its folder).
  size_t plainPrefix = 0;

  // The file's line, appended to `text`: a long plan goes out in large pieces.
  void Append(std::string& text, const std::string& oldPath, const std::string& newPath) const {
    AppendPair(
        text, [&](std::string& out) { out.append(oldPath); },
        [&](std::string& out) { out.append(newPath); });
  }
  // The same, each path put at the end of `text` by its own call.
  template <typename PutOld, typename PutNew>
  void AppendPair(std::string& text, PutOld putOld, PutNew putNew) const {
    if (quiet)
      return;
    size_t at = text.size();
    putOld(text);
    EndPath(text, at);
    if (!null)
      text.append(" -> ");
    at = text.size();
    putNew(text);
    EndPath(text, at);
    if (!null)
      text.push_back('\n');
  }
  // Ends the path that `text` holds from `from` on: quoted where a shell needs it, or a NUL
  // after it.
  void EndPath(std::string& text, size_t from) const {
    if (null) {
      text.push_back('\0');
    } else {
      QuoteTail(text, from, plainPrefix);
    }
  }
  void Write(std::string_view text) const {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  void Print(const std::string& oldPath, const std::string& newPath) const {
    std::string text;
    Append(text, oldPath, newPath);
    Write(text);
  }
};

// Prints each file once it has its new name, so that the output names every file that was
// renamed even when a later one fails, and never the file whose rename failed. The run tells
// of the files renamed from a thread of its own; their lines are named again here (the
// options of a command-line run never change), straight into the text, and written in large
// pieces.
class PrintingObserver : public RenameObserver {
 public:
  PrintingObserver(const RenamePrinter& printer, const RenameParams& params, RenameOptions options)
      : printer_(printer),
        params_(params),
        options_(options),
        folder_(JoinPath(params.batchDir, "")),
        width_(NumberWidth(params.firstNumber, params.workFiles.size())) {}

  RenameOptions CurrentOptions() override { return options_; }
  bool ShowsCurrent() const override { return false; }
  bool ReportsRenamedFiles() const override { return !printer_.quiet; }
  void FilesRenamed(size_t first, size_t end) override {
    for (size_t k = first; k < end; ++k) {
      const RenameEntry& entry = params_.workFiles[k];
      printer_.AppendPair(
          text_,
          [&](std::string& out) {
            out.append(folder_).append(entry.baseName).append(entry.extension);
          },
          [&](std::string& out) {
            out.append(folder_);
            AppendNewName(out, entry, params_.newName,
                          static_cast<int64_t>(params_.firstNumber) + static_cast<int64_t>(k),
                          width_, options_);
          });
      if (text_.size() >= kPiece || k + 1 == end) {
        printer_.Write(text_);
        text_.clear();
      }
    }
  }

 private:
  static constexpr size_t kPiece = 16 * 1024;

  const RenamePrinter& printer_;
  const RenameParams& params_;
  const RenameOptions options_;
  const std::string folder_;  // every path's folder, with its "/"
  const size_t width_;        // of every number of the run
  std::string text_;
};

int UsageError(CliContext& context, const std::string& text) {
  context.err << "orv-cli: rename: " << text << "\n";
  return kExitUsage;
}

// A value the run cannot take: the work is refused, the command line was right.
int BadValue(CliContext& context, const std::string& text) {
  context.err << "orv-cli: rename: " << text << "\n";
  return kExitFailed;
}

bool IsDigits(const std::string& text) {
  return text.find_first_not_of("0123456789") == std::string::npos;
}

SortKey SortKeyFromText(const std::string& text) {
  if (text == "date")
    return SortKey::Date;
  if (text == "size")
    return SortKey::Size;
  return SortKey::Name;
}

const char* JournalState(const JournalContents& contents) {
  if (contents.headerDamaged || (contents.damagedRecord != 0 && !contents.undone))
    return "damaged";
  if (contents.undone)
    return "undone";
  switch (contents.end) {
    case JournalEnd::Completed:
      return "completed";
    case JournalEnd::Stopped:
      return "stopped";
    case JournalEnd::Failed:
      return "failed";
    case JournalEnd::CutShort:
      break;
  }
  return "cut short";
}

// JOURNAL<TAB>STATE<TAB>N files<TAB>FOLDER for each run, newest first; with DIR, its runs only.
// A journal whose folder cannot be read (damaged where it names it, or no journal at all) is
// listed as damaged with no folder, with DIR too: it may be one of DIR's.
int ListJournalsCommand(const RenameOptionsGiven& given, CliContext& context) {
  const std::string folder = given.dir.empty() ? std::string() : AbsoluteFolder(given.dir);
  for (const std::string& path : ListJournals(context.journalDir)) {
    Result<JournalContents> contents = ReadJournal(path);
    if (!contents) {
      JournalContents unreadable;
      unreadable.headerDamaged = true;
      contents = std::move(unreadable);
    }
    if (!folder.empty() && !contents->headerDamaged && contents->folder != folder)
      continue;
    context.out << path << "\t" << JournalState(*contents) << "\t" << contents->renamed
                << (contents->renamed == 1 ? " file\t" : " files\t") << contents->folder << "\n";
  }
  return kExitOk;
}

int UndoCommand(const RenameOptionsGiven& given, CliContext& context) {
  const std::string& journalDir = context.journalDir;
  std::string path;
  if (given.undo.empty() || given.undo == "last") {
    std::optional<std::string> last;
    if (!given.dir.empty()) {
      last = FindLastJournal(journalDir, given.dir);
    } else if (const auto all = ListJournals(journalDir); !all.empty()) {
      last = all.front();
    }
    if (!last) {
      context.err << "orv-cli: rename: no run to undo"
                  << (given.dir.empty() ? std::string() : " in " + given.dir) << "\n";
      return kExitFailed;
    }
    path = *last;
  } else {
    path = given.undo;
    // A journal's bare name, as --list-journals shows it, is looked for among the journals.
    if (path.find('/') == std::string::npos && !PathExists(path))
      path = JoinPath(journalDir, path);
  }
  const UndoResult result = UndoJournal(path);
  if (!result.applied) {
    context.err << "orv-cli: rename: " << result.error << "\n";
    return kExitFailed;
  }
  const RenamePrinter printer{context.out, given.null, given.quiet};
  for (const UndoStep& step : result.restored)
    printer.Print(step.newPath, step.oldPath);
  for (const UndoStep& step : result.skipped)
    context.err << "orv-cli: rename: skipped " << step.newPath << ": " << step.reason << "\n";
  if (!result.error.empty())
    context.err << "orv-cli: rename: " << result.error << "\n";
  return result.skipped.empty() && result.error.empty() ? kExitOk : kExitFailed;
}

int RunRenameCommand(const RenameOptionsGiven& given, CliContext& context) {
  if (given.undoGiven && given.listJournals)
    return UsageError(context, "give --undo or --list-journals, not both");
  if (given.listJournals)
    return ListJournalsCommand(given, context);
  if (given.undoGiven)
    return UndoCommand(given, context);

  StreamMessages messages(context.err, "rename");
  RenameOptions options;
  options.keepName = given.keepName;
  options.atBeginning = given.at == "beginning";

  if (given.dir.empty())
    return UsageError(context, "give DIR, the directory holding the files");
  if (!options.keepName && !given.newNameGiven)
    return UsageError(context, "give --new-name NAME or --keep-name");
  if (!CheckRenameRequest({given.dir, nullptr, options, given.newName}, messages).ok)
    return kExitFailed;
  if (!IsDigits(given.start))
    return BadValue(context, "--start takes digits only");

  RenameParams params;
  params.batchDir = given.dir;
  RemoveOneTrailing(params.batchDir, '/');
  params.newName = given.newName;
  params.firstNumber = FirstNumber(given.start);
  params.announceEnd = false;
  params.journalDir = context.journalDir;

  // Times and sizes are read only for the order that uses them.
  const SortKey sortKey = SortKeyFromText(given.sort);
  const bool sortByDetails = given.files.empty() && sortKey != SortKey::Name;
  std::vector<RenameEntry> scannedFiles;
  // A dry run checks its plan against the names of this same listing.
  std::vector<std::string> folderNames;
  if (!ScanDirectory(params.batchDir, messages, scannedFiles, sortByDetails,
                     given.dryRun ? &folderNames : nullptr)) {
    return kExitFailed;
  }

  if (given.files.empty()) {
    // Every file in the chosen order: the sorted scan is the work list as it stands.
    SortFiles(scannedFiles, sortKey);
    params.workFiles = std::move(scannedFiles);
  } else {
    RenameListModel list;
    std::set<std::string> present;
    for (const RenameEntry& entry : scannedFiles)
      present.insert(entry.FileName());
    std::set<std::string> named;
    for (const std::string& file : given.files) {
      if (present.count(file) == 0) {
        return BadValue(context, "\"" + file + "\" is not a file of " + params.batchDir);
      }
      if (!named.insert(file).second) {
        return UsageError(context, "\"" + file + "\" is named twice");
      }
      list.Append(file);
      list.SetSelected(list.Count() - 1, true);
    }
    if (!BuildWorkList(list, params.workFiles, messages))
      return kExitFailed;
  }

  // Every path of the run is the folder and a name: the folder is looked at once.
  const std::string folder = JoinPath(params.batchDir, "");
  const RenamePrinter printer{context.out, given.null, given.quiet,
                              IsPlainName(folder) ? folder.size() : 0};
  if (given.dryRun) {
    // The plan goes out in large pieces, not line by line, and each step is checked against
    // the names of the same listing as it is planned.
    constexpr size_t kPiece = 64 * 1024;
    std::string text;
    text.reserve(kPiece + 8192);
    RenamePlanWalk walk(folderNames, params, options);
    std::vector<RenameClash> clashes;
    PlannedRename paths;
    for (size_t k = 0; k < params.workFiles.size(); ++k) {
      PlanFile(params, k, options, paths);
      printer.Append(text, paths.oldPath, paths.newPath);
      if (text.size() >= kPiece || k + 1 == params.workFiles.size()) {
        printer.Write(text);
        text.clear();
      }
      if (!walk.Step(params.workFiles[k], paths))
        clashes.push_back({k, paths.oldPath, paths.newPath});
    }
    for (const RenameClash& clash : clashes)
      context.err << "orv-cli: rename: " << PreflightClashLine(clash) << "\n";
    return clashes.empty() ? kExitOk : kExitFailed;
  }

  PrintingObserver observer(printer, params, options);
  const std::atomic<bool> neverStop{false};
  const RenameResult result = RunRename(params, observer, messages, neverStop);
  return result.outcome == RenameOutcome::Failed ? kExitFailed : kExitOk;
}

}  // namespace

void AddRenameCommand(CLI::App& app, CliContext& context) {
  auto given = std::make_shared<RenameOptionsGiven>();
  CLI::App* rename = app.add_subcommand(
      "rename",
      "Rename files of DIR into a numbered series (the named FILEs in the order given, else "
      "every file in --sort order); an existing file is never replaced");
  rename->add_option("DIR", given->dir, "Directory holding the files")
      ->check(Completes(ValueKind::Directory));
  rename->add_option("FILE", given->files, "Bare names of files of DIR, in the order to number")
      ->check(Completes(ValueKind::FileOfDir));
  CLI::Option* newName =
      rename->add_option("--new-name", given->newName, "New file name before or after the number")
          ->type_name("NAME")
          ->check(Completes(ValueKind::Text));
  CLI::Option* keep = rename->add_flag("--keep-name", given->keepName, "Keep each file's own name");
  newName->excludes(keep);
  rename->add_option("--start", given->start, "Number of the first file (empty: 1)")
      ->type_name("NUMBER")
      ->check(Completes(ValueKind::Text));
  rename->add_option("--at", given->at, "Where the number goes (default end)")
      ->type_name("WHERE")
      ->check(CLI::IsMember({"end", "beginning"}));
  rename->add_option("--sort", given->sort, "Order of DIR's files when none is named")
      ->type_name("KEY")
      ->check(CLI::IsMember({"name", "date", "size"}));
  rename->add_flag("--dry-run", given->dryRun,
                   "Print what would be renamed and every new name already taken; rename nothing");
  rename->add_flag("-0,--null", given->null,
                   "Print OLD and NEW each followed by a NUL byte, unquoted, for scripts");
  rename->add_flag("-q,--quiet", given->quiet, "Print nothing but errors");
  CLI::Option* undo =
      rename
          ->add_option("--undo", given->undo,
                       "Take back a run: the last one (of DIR, when given) or the JOURNAL named")
          ->expected(0, 1)
          ->type_name("[last|JOURNAL]");
  rename->add_flag("--list-journals", given->listJournals,
                   "List the runs that were recorded (those of DIR, when given), newest first");
  rename->footer(
      "Prints OLD -> NEW for every file renamed (planned, with --dry-run), each path in\n"
      "quotes where a shell needs them, as ls --quoting-style=shell-escape prints names;\n"
      "-0 prints OLD and NEW unquoted, each ended by a NUL byte. The run stops at the first\n"
      "rename that fails (its message on stderr, exit status 1); the files renamed before\n"
      "it keep their new names. Exit status 2 for a usage error.\n\n"
      "Every run is recorded, ahead of each rename, in a journal under\n"
      "$XDG_STATE_HOME/orv/renames (else ~/.local/state/orv/renames), so that --undo can\n"
      "take it back even after a crash: newest file first, never replacing a file; a file\n"
      "moved since, or whose old name is taken, is skipped (on stderr, exit status 1). Of a\n"
      "journal damaged before its end, the renames before the damage are taken back and the\n"
      "rest named on stderr (exit status 1); one damaged where it names its folder is listed\n"
      "as damaged and taken back not at all.\n"
      "--dry-run reports each new name that already exists (on stderr, exit status 1).\n\n"
      "Examples:\n"
      "  orv-cli rename ~/photos --new-name trip --dry-run\n"
      "  orv-cli rename ~/photos --keep-name --at beginning --start 10 b.jpg a.jpg\n"
      "  orv-cli rename ~/photos --new-name trip -0 | xargs -0 -n 2 echo\n"
      "  orv-cli rename ~/photos --undo");
  rename->callback([given, newName, undo, &context] {
    given->newNameGiven = newName->count() > 0;
    given->undoGiven = undo->count() > 0;
    context.exitCode = RunRenameCommand(*given, context);
  });
}

}  // namespace orv::cli
