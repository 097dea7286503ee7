#include "core/rename/RenameWorker.h"

#include <fmt/format.h>

#include <thread>

#include "core/platform/FileSystem.h"

namespace orv {

std::string RenameFailedText(const std::string& oldPath, const std::string& newPath) {
  return fmt::format(
      "Couldn't rename {} to {}.\nThe file {} might already exist.\nTry renaming all your files "
      "to something else first\nand then try to rename them back to the name you want.",
      oldPath, newPath, newPath);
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
  PlannedRename paths;
  for (size_t k = 0; k < count; ++k) {
    if (stopRequested.load()) {
      result.outcome = RenameOutcome::Stopped;
      break;
    }
    PlanFile(params, k, observer.CurrentOptions(), paths);
    if (params.pause.count() > 0)
      std::this_thread::sleep_for(params.pause);
    observer.ShowCurrent(paths.oldPath, paths.newPath);
    if (!RenameNoReplace(paths.oldPath, paths.newPath)) {
      result.outcome = RenameOutcome::Failed;
      result.failedOldPath = paths.oldPath;
      result.failedNewPath = paths.newPath;
      messages.Show(RenameFailedText(paths.oldPath, paths.newPath), "Error", MessageIcon::Error);
      observer.RunFailed();
      return result;
    }
    ++result.renamed;
    observer.FileDone(result.renamed, count);
  }
  observer.RunEnded();
  observer.Refresh();
  if (params.announceEnd)
    messages.Show(kRenameCompleteText);
  return result;
}

}  // namespace orv
