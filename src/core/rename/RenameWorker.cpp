#include "core/rename/RenameWorker.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <thread>

#include "core/platform/FileSystem.h"
#include "core/rename/RenameJournal.h"

namespace orv {

namespace {

JournalEnd JournalEndOf(RenameOutcome outcome) {
  switch (outcome) {
    case RenameOutcome::Stopped:
      return JournalEnd::Stopped;
    case RenameOutcome::Failed:
      return JournalEnd::Failed;
    case RenameOutcome::Completed:
      break;
  }
  return JournalEnd::Completed;
}

}  // namespace

std::string RenameFailedText(const std::string& oldPath, const std::string& newPath,
                             const std::string& reason) {
  if (reason == SystemReason(ENAMETOOLONG)) {
    return WithSystemReason(
        fmt::format("Couldn't rename {} to {}.\nThe new name is too long for the file system.",
                    oldPath, newPath),
        newPath, reason);
  }
  // A file that vanished is the old one; every other refusal concerns the new name.
  return WithSystemReason(
      fmt::format(
          "Couldn't rename {} to {}.\nThe file {} might already exist.\nTry renaming all your "
          "files to something else first\nand then try to rename them back to the name you want.",
          oldPath, newPath, newPath),
      reason == SystemReason(ENOENT) ? oldPath : newPath, reason);
}

std::string JournalStartFailedText(const std::string& journalDir, const std::string& reason) {
  return fmt::format(
      "Couldn't start the undo journal in\n{}:\n{}\nNothing was renamed: a run is only made "
      "when it can be undone.",
      journalDir, reason);
}

std::string JournalWriteFailedText(const std::string& journalPath, const std::string& reason,
                                   const std::string& oldPath) {
  return fmt::format(
      "Couldn't write the undo journal\n{}:\n{}\nThe run stopped before renaming {}, so that "
      "no file is renamed without a record. The files renamed before it can be undone.",
      journalPath, reason, oldPath);
}

void PlanFile(const RenameParams& params, size_t index, const RenameOptions& options,
              PlannedRename& paths) {
  const RenameEntry& entry = params.workFiles[index];
  const size_t width = NumberWidth(params.firstNumber, params.workFiles.size());
  const std::string number =
      NumberText(static_cast<int64_t>(params.firstNumber) + static_cast<int64_t>(index), width);
  PutOldPath(paths.oldPath, params.batchDir, entry);
  PutNewPath(paths.newPath, params.batchDir, entry, params.newName, number, options);
}

RenameResult RunRename(const RenameParams& params, RenameObserver& observer, Messages& messages,
                       const std::atomic<bool>& stopRequested) {
  RenameResult result;
  const size_t count = params.workFiles.size();
  observer.RunStarted(count);

  std::unique_ptr<RenameJournal> journal;
  if (!params.journalDir.empty()) {
    std::string why;
    journal = RenameJournal::Begin(params.journalDir, params.batchDir, &why);
    if (!journal) {
      result.outcome = RenameOutcome::Failed;
      result.journalFailed = true;
      messages.Show(JournalStartFailedText(params.journalDir, why), "Error", MessageIcon::Error);
      observer.RunFailed();
      return result;
    }
  }
  // Records how the run ended; a run that renamed nothing leaves no journal behind.
  auto finishJournal = [&] {
    if (!journal)
      return;
    std::string why;
    journal->Finish(JournalEndOf(result.outcome), result.renamed, &why);
    if (result.renamed > 0)
      result.journalPath = journal->path();
    journal.reset();
  };
  // The files are planned and recorded in batches, one journal write for each, ahead of their
  // renames. A batch planned under options that have changed since is planned and recorded
  // again from the file the run has come to; the records of renames that never happened are
  // passed over by an undo, as those of a run killed between its record and its rename.
  constexpr size_t kBatch = 256;
  // Every file lies in the run's folder: opened once, each rename names two files in it.
  const std::string folder = JoinPath(params.batchDir, "");
  const int folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  struct FdCloser {
    int fd;
    ~FdCloser() {
      if (fd >= 0)
        ::close(fd);
    }
  } closeFolder{folderFd};
  std::vector<PlannedRename> batch(std::min(count, kBatch));
  size_t batchStart = 0, batchEnd = 0;
  RenameOptions batchOptions;
  for (size_t k = 0; k < count; ++k) {
    if (stopRequested.load()) {
      result.outcome = RenameOutcome::Stopped;
      break;
    }
    const RenameOptions options = observer.CurrentOptions();
    std::string why;
    if (k == batchEnd || !(options == batchOptions)) {
      batchStart = k;
      batchEnd = std::min(count, k + kBatch);
      batchOptions = options;
      for (size_t j = batchStart; j < batchEnd; ++j) {
        PlannedRename& planned = batch[j - batchStart];
        PlanFile(params, j, options, planned);
        if (journal)
          journal->AddIntent(planned.oldPath, planned.newPath, params.workFiles[j].inode);
      }
      if (journal && !journal->WriteIntents(&why)) {
        const PlannedRename& paths = batch[0];
        result.outcome = RenameOutcome::Failed;
        result.journalFailed = true;
        result.failedOldPath = paths.oldPath;
        result.failedNewPath = paths.newPath;
        const std::string journalPath = journal->path();
        finishJournal();
        messages.Show(JournalWriteFailedText(journalPath, why, paths.oldPath), "Error",
                      MessageIcon::Error);
        observer.RunFailed();
        return result;
      }
    }
    const PlannedRename& paths = batch[k - batchStart];
    if (params.pause.count() > 0)
      std::this_thread::sleep_for(params.pause);
    observer.ShowCurrent(paths.oldPath, paths.newPath);
    std::string error;
    const bool renamed = folderFd >= 0 && paths.oldPath.size() > folder.size() &&
                                 paths.newPath.size() > folder.size()
                             ? RenameNoReplaceAt(folderFd, paths.oldPath.c_str() + folder.size(),
                                                 paths.newPath.c_str() + folder.size(), &error)
                             : RenameNoReplace(paths.oldPath, paths.newPath, &error);
    if (!renamed) {
      result.outcome = RenameOutcome::Failed;
      result.failedOldPath = paths.oldPath;
      result.failedNewPath = paths.newPath;
      finishJournal();
      messages.Show(RenameFailedText(paths.oldPath, paths.newPath, error), "Error",
                    MessageIcon::Error);
      observer.RunFailed();
      // Files before the failed one carry their new names now: the list shows the folder as
      // it is, so that none of them is picked again under its old name.
      observer.Refresh();
      return result;
    }
    ++result.renamed;
    observer.FileDone(result.renamed, count);
  }
  finishJournal();
  observer.RunEnded();
  observer.Refresh();
  if (params.announceEnd)
    messages.Show(kRenameCompleteText);
  return result;
}

}  // namespace orv
