// The Batch Rename run: renames the work list one file after the other into a numbered series,
// never replacing an existing file, and stops at the first rename that fails or before the
// next file once a stop is requested. The loop knows no toolkit; the dialog and the
// command-line tool follow it through a RenameObserver.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "core/platform/Messages.h"
#include "core/rename/RenameEntry.h"
#include "core/rename/RenameNaming.h"

namespace orv {

struct RenameParams {
  std::string batchDir;  // without a trailing "/" (the root excepted)
  std::string newName;
  int firstNumber = 1;
  std::vector<RenameEntry> workFiles;  // only baseName and extension are used
  // The wait before each file, so that a person can follow the progress.
  std::chrono::milliseconds pause{0};
  // Whether the normal end shows "Rename Complete!".
  bool announceEnd = true;
  // Where the run keeps its undo journal (AppLocations::journalDir for a user's run); empty:
  // no journal is kept.
  std::string journalDir;
};

enum class RenameOutcome { Completed, Stopped, Failed };

struct RenameResult {
  RenameOutcome outcome = RenameOutcome::Completed;
  size_t renamed = 0;  // files renamed before the run ended
  std::string failedOldPath;
  std::string failedNewPath;
  // The run's undo journal; empty when none was kept or nothing was renamed.
  std::string journalPath;
  // Set when the journal could not be written: the run stopped before the next rename.
  bool journalFailed = false;
};

// Every call is complete before the run goes on.
class RenameObserver {
 public:
  virtual ~RenameObserver() = default;
  // The run is under way: stopping is possible, closing and a second run are not.
  virtual void RunStarted(size_t /*count*/) {}
  // Read afresh for each file, so a change during the run names the files still to come.
  virtual RenameOptions CurrentOptions() = 0;
  // The file about to be renamed. An observer that shows none says so in ShowsCurrent, and the
  // run then makes no paths for it.
  virtual void ShowCurrent(const std::string& /*oldPath*/, const std::string& /*newPath*/) {}
  virtual bool ShowsCurrent() const { return true; }
  // `done` of `count` files are renamed.
  virtual void FileDone(size_t /*done*/, size_t /*count*/) {}
  // An observer that tells of every file renamed (the command line prints each) says so here;
  // it then hears of them through FilesRenamed.
  virtual bool ReportsRenamedFiles() const { return false; }
  // The files from `first` up to `end` (places in the work list) have their new names. Called
  // in order, for a few files at a time, from a thread of the run's own beside the renames, so
  // that the renames never wait for what is done with them; every file renamed is told of
  // before the run shows a message and before it returns. Calls never overlap.
  virtual void FilesRenamed(size_t /*first*/, size_t /*end*/) {}
  // After the failure message was dismissed.
  virtual void RunFailed() {}
  // The run got through its list or was stopped: idle again, progress cleared.
  virtual void RunEnded() {}
  // After RunEnded or RunFailed: show the directory's files as they now are.
  virtual void Refresh() {}
};

// Shows the message for a rename the system refused, `reason` being its strerror text.
void ShowRenameFailed(Messages& messages, const std::string& oldPath, const std::string& newPath,
                      const std::string& reason);
std::string JournalStartFailedText(const std::string& journalDir, const std::string& reason);
std::string JournalWriteFailedText(const std::string& journalPath, const std::string& reason,
                                   const std::string& oldPath);
inline constexpr const char* kRenameCompleteText = "Rename Complete!";

// The old and new path of the file at `index` of the run, under `options`, put in `paths`
// (whose strings keep their room from one file to the next).
struct PlannedRename {
  std::string oldPath;
  std::string newPath;
};
void PlanFile(const RenameParams& params, size_t index, const RenameOptions& options,
              PlannedRename& paths);

RenameResult RunRename(const RenameParams& params, RenameObserver& observer, Messages& messages,
                       const std::atomic<bool>& stopRequested);

}  // namespace orv
