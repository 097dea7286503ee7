// The check before a Batch Rename run: walks the plan in run order over the folder's names and
// finds every file whose new name would already be taken when the run comes to it, so that the
// user hears of each clash before anything is renamed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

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

// The same over the folder as it is now; nullopt when it cannot be listed.
std::optional<RenamePreflight> CheckRenamePlan(const RenameParams& params,
                                               const RenameOptions& options);

// The desktop's question when the check found clashes.
std::string PreflightQuestionText(const RenamePreflight& preflight);

// The command line's line for one clash, without the program's prefix.
std::string PreflightClashLine(const RenameClash& clash);

}  // namespace orv
