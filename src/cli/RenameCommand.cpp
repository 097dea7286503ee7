// orv-cli rename DIR [FILE...]: renames files of a directory into a numbered series, exactly as
// the Batch Rename dialog names them, with the same run loop and the same no-replace rename.
#include <CLI/CLI.hpp>
#include <atomic>
#include <memory>
#include <ostream>
#include <set>

#include "cli/Cli.h"
#include "cli/StreamMessages.h"
#include "core/platform/Strings.h"
#include "core/rename/RenameListModel.h"
#include "core/rename/RenameScan.h"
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
};

// "OLD -> NEW" and a line break, appended to `line`.
void AppendRenameLine(std::string& line, const std::string& oldPath, const std::string& newPath) {
  line.append(oldPath).append(" -> ").append(newPath).push_back('\n');
}

// Prints each file as soon as it has its new name, so that the output names every file that
// was renamed even when a later one fails.
class PrintingObserver : public RenameObserver {
 public:
  PrintingObserver(std::ostream& out, RenameOptions options) : out_(out), options_(options) {}
  RenameOptions CurrentOptions() override { return options_; }
  void ShowCurrent(const std::string& oldPath, const std::string& newPath) override {
    line_.clear();
    AppendRenameLine(line_, oldPath, newPath);
  }
  void FileDone(size_t, size_t) override {
    out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
  }

 private:
  std::ostream& out_;
  RenameOptions options_;
  std::string line_;  // the line of the file being renamed
};

int UsageError(CliContext& context, const std::string& text) {
  context.err << "orv-cli: rename: " << text << "\n";
  return kExitUsage;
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

int RunRenameCommand(const RenameOptionsGiven& given, CliContext& context) {
  StreamMessages messages(context.err);
  RenameOptions options;
  options.keepName = given.keepName;
  options.atBeginning = given.at == "beginning";

  if (given.dir.empty())
    return UsageError(context, "DIR must not be empty");
  if (!options.keepName) {
    if (!given.newNameGiven)
      return UsageError(context, "give --new-name NAME or --keep-name");
    if (given.newName.empty()) {
      messages.Show("You specify a new file name.", "Error", MessageIcon::Error);
      return kExitUsage;
    }
    // A "/" would move the files into another folder instead of renaming them.
    if (given.newName.find('/') != std::string::npos) {
      messages.Show("The new file name can't contain \"/\".", "Error", MessageIcon::Error);
      return kExitUsage;
    }
  }
  if (!IsDigits(given.start))
    return UsageError(context, "--start takes digits only");

  RenameParams params;
  params.batchDir = given.dir;
  RemoveOneTrailing(params.batchDir, '/');
  params.newName = given.newName;
  params.firstNumber = FirstNumber(given.start);
  params.announceEnd = false;

  // Times and sizes are read only for the order that uses them.
  const SortKey sortKey = SortKeyFromText(given.sort);
  const bool sortByDetails = given.files.empty() && sortKey != SortKey::Name;
  std::vector<RenameEntry> scannedFiles;
  if (!ScanDirectory(params.batchDir, messages, scannedFiles, sortByDetails))
    return kExitFailed;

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
        return UsageError(context, "\"" + file + "\" is not a file of " + params.batchDir);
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

  if (given.dryRun) {
    // The plan goes out in large pieces, not line by line.
    constexpr size_t kPiece = 64 * 1024;
    std::string text;
    text.reserve(kPiece + 8192);
    PlannedRename paths;
    for (size_t k = 0; k < params.workFiles.size(); ++k) {
      PlanFile(params, k, options, paths);
      AppendRenameLine(text, paths.oldPath, paths.newPath);
      if (text.size() >= kPiece || k + 1 == params.workFiles.size()) {
        context.out.write(text.data(), static_cast<std::streamsize>(text.size()));
        text.clear();
      }
    }
    return kExitOk;
  }

  PrintingObserver observer(context.out, options);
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
  rename->add_option("DIR", given->dir, "Directory holding the files")->required();
  rename->add_option("FILE", given->files, "Bare names of files of DIR, in the order to number");
  CLI::Option* newName =
      rename->add_option("--new-name", given->newName, "New file name before or after the number");
  CLI::Option* keep = rename->add_flag("--keep-name", given->keepName, "Keep each file's own name");
  newName->excludes(keep);
  rename->add_option("--start", given->start, "Number of the first file (empty: 1)");
  rename->add_option("--at", given->at, "Where the number goes (default end)")
      ->check(CLI::IsMember({"end", "beginning"}));
  rename->add_option("--sort", given->sort, "Order of DIR's files when none is named")
      ->check(CLI::IsMember({"name", "date", "size"}));
  rename->add_flag("--dry-run", given->dryRun, "Print what would be renamed; rename nothing");
  rename->footer(
      "Prints OLD -> NEW for every file renamed (planned, with --dry-run). The run stops at the\n"
      "first rename that fails (its message on stderr, exit status 1); the files renamed\n"
      "before it keep their new names. Exit status 2 for a usage error.\n\n"
      "Examples:\n"
      "  orv-cli rename ~/photos --new-name trip --dry-run\n"
      "  orv-cli rename ~/photos --keep-name --at beginning --start 10 b.jpg a.jpg");
  rename->callback([given, newName, &context] {
    given->newNameGiven = newName->count() > 0;
    context.exitCode = RunRenameCommand(*given, context);
  });
}

}  // namespace orv::cli
