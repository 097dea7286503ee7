// The check before a Batch Rename run: walks the plan in run order over the folder's names and
// finds every file whose new name would already be taken when the run comes to it, so that the
// user hears of each clash before anything is renamed.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/Result.h"
#include "core/rename/RenameWorker.h"

namespace orv {

struct RenameClash {
  size_t index = 0;  // position in the work list
  std::string oldPath;
  std::string newPath;
};

struct RenamePreflight {
  std::vector<RenameClash> clashes;  // in run order; the run stops at the first
};

// `folderNames`: every name in the folder (files and directories). A name counts as taken when
// a file outside the run holds it, a file of the run has not been moved away from it yet, or an
// earlier file of the run was given it. A file whose rename would fail keeps its old name for
// the rest of the walk.
RenamePreflight CheckRenamePlan(const RenameParams& params, const RenameOptions& options,
                                const std::vector<std::string>& folderNames);

// The same walk one step at a time, for a caller that plans each file anyway (a dry run).
class RenamePlanWalk {
 public:
  // The walk of params.workFiles renamed under `options`.
  RenamePlanWalk(const std::vector<std::string>& folderNames, const RenameParams& params,
                 const RenameOptions& options);
  ~RenamePlanWalk();
  // False when the new name of `entry` is taken at this step; else the walk moves the file
  // from its old name to its new one.
  bool Step(const RenameEntry& entry, const PlannedRename& paths);

 private:
  class TakenNames;
  // Refers to folderNames and newNames_; none when no new name can be taken.
  std::unique_ptr<TakenNames> taken_;
  std::deque<std::string> newNames_;  // a deque: its names never move
  std::string oldName_;
};

// The same over the folder as it is now; fails when it cannot be listed.
Result<RenamePreflight> CheckRenamePlan(const RenameParams& params, const RenameOptions& options);

// What a run would do, one "OLD → NEW" line of file names per file in run order, the first
// `shown` of them and then how many more.
std::string RenamePlanText(const RenameParams& params, const RenameOptions& options, size_t shown);

// The desktop's question when the check found clashes.
std::string PreflightQuestionText(const RenamePreflight& preflight);

// The command line's line for one clash, without the program's prefix.
std::string PreflightClashLine(const RenameClash& clash);

}  // namespace orv
