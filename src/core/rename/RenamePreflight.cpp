#include "core/rename/RenamePreflight.h"

#include <fmt/format.h>

#include <unordered_set>

#include "core/platform/FileSystem.h"
#include "core/platform/Strings.h"

namespace orv {

RenamePreflight CheckRenamePlan(const RenameParams& params, const RenameOptions& options,
                                const std::vector<std::string>& folderNames) {
  RenamePreflight result;
  std::unordered_set<std::string> taken(folderNames.begin(), folderNames.end());
  for (size_t k = 0; k < params.workFiles.size(); ++k) {
    PlannedRename paths = PlanFile(params, k, options);
    const std::string oldName = params.workFiles[k].FileName();
    const std::string newName = FileNamePart(paths.newPath);
    // A name given to itself counts too: the no-replace rename refuses it.
    if (taken.count(newName) != 0) {
      result.clashes.push_back({k, std::move(paths.oldPath), std::move(paths.newPath)});
      continue;
    }
    taken.erase(oldName);
    taken.insert(newName);
  }
  return result;
}

std::optional<RenamePreflight> CheckRenamePlan(const RenameParams& params,
                                               const RenameOptions& options) {
  const auto names = ListDirectoryNames(params.batchDir);
  if (!names)
    return std::nullopt;
  return CheckRenamePlan(params, options, *names);
}

std::string PreflightQuestionText(const RenamePreflight& preflight) {
  const RenameClash& first = preflight.clashes.front();
  return fmt::format(
      "{} of the new names already exist. The run would stop at {} (the first of them) after "
      "renaming {} files. Rename those {} files anyway?",
      preflight.clashes.size(), first.newPath, first.index, first.index);
}

std::string PreflightClashLine(const RenameClash& clash) {
  return clash.newPath + " already exists: the run would stop here";
}

}  // namespace orv
