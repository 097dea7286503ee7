#include "core/rename/RenameUndo.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "core/platform/FileSystem.h"
#include "core/platform/Strings.h"
#include "core/rename/RenameJournal.h"
#include "core/rename/RenameNaming.h"

namespace orv {

namespace {

// Whether `path` names the very file the run renamed (a file put there since is another one).
bool HoldsFile(const std::string& path, const JournalEntry& entry) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_dev) == entry.device &&
         static_cast<uint64_t>(st.st_ino) == entry.inode;
}

std::string Files(size_t count) {
  return Counted(count, "file", "files");
}

}  // namespace

UndoResult UndoJournal(const std::string& path) {
  UndoResult result;
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    result.error = fmt::format("Couldn't open the journal {}: {}.", path, std::strerror(errno));
    return result;
  }
  const FdCloser closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    result.error = fmt::format("{} is not an undo journal.", path);
    return result;
  }
  // The run holds this lock while it writes; a second undo holds it while it renames.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    result.error = fmt::format("The journal {} is in use: its run is still going.", path);
    return result;
  }
  // Read from the descriptor that holds the lock: the same file, whatever the name leads to now.
  const Result<JournalContents> contents = ReadJournalFrom(fd);
  if (!contents) {
    result.error = fmt::format("Couldn't read the journal {}: {}.", path, contents.reason());
    return result;
  }
  if (contents->headerDamaged) {
    result.error = fmt::format(
        "The journal {} is damaged where it names its folder: nothing was undone.", path);
    return result;
  }
  result.folder = contents->folder;
  if (contents->undone) {
    result.error = fmt::format("The run of the journal {} was already undone.", path);
    return result;
  }
  result.applied = true;
  for (auto it = contents->entries.rbegin(); it != contents->entries.rend(); ++it) {
    // The old name held no file: that rename failed and there is nothing to take back.
    if (it->inode == 0)
      continue;
    UndoStep step{
        JoinPath(contents->folder, it->newName), JoinPath(contents->folder, it->oldName), {}};
    if (!HoldsFile(step.newPath, *it)) {
      // Never renamed: the run stopped (or was killed) between its record and its rename.
      if (HoldsFile(step.oldPath, *it))
        continue;
      step.reason = "it no longer holds the file the run renamed";
    } else if (PathExists(step.oldPath)) {
      step.reason = "its old name is taken";
    } else if (Status renamed = RenameNoReplace(step.newPath, step.oldPath); !renamed) {
      step.reason = std::move(renamed).failure().reason;
    }
    (step.reason.empty() ? result.restored : result.skipped).push_back(std::move(step));
  }
  if (contents->damagedRecord != 0) {
    // Undone newest first, the renames before the damage come back; those from it on stay, as
    // nothing from there is trusted to name a file.
    result.error =
        fmt::format("Journal damaged at record {}: {} not undone.", contents->damagedRecord,
                    Counted(contents->renamesFromDamage, "rename", "renames"));
  }
  if (const Status marked =
          MarkJournalUndone(fd, *contents, result.restored.size(), result.skipped.size());
      !marked) {
    result.error +=
        (result.error.empty() ? "" : "\n") +
        fmt::format("Couldn't mark the journal {} undone: {}.\nIts files were restored.", path,
                    marked.reason());
  }
  return result;
}

bool CanUndo(const std::string& path) {
  const auto contents = ReadJournal(path);
  return contents && !contents->headerDamaged && !contents->undone && contents->renamed > 0;
}

std::string UndoQuestionText(const std::string& folder, uint64_t renamed) {
  return fmt::format(
      "Do you really want to undo the last run in\n{}?\n{} it renamed get their old names back.",
      folder, renamed == 1 ? std::string("The file") : fmt::format("The {} files", renamed));
}

std::string UndoReportText(const UndoResult& result) {
  if (!result.applied)
    return result.error;
  std::string text = fmt::format("Restored the old names of {} in\n{}.",
                                 Files(result.restored.size()), result.folder);
  if (!result.skipped.empty()) {
    text += fmt::format("\n\nSkipped {}:", Files(result.skipped.size()));
    constexpr size_t kShown = 10;
    for (size_t k = 0; k < result.skipped.size() && k < kShown; ++k) {
      const UndoStep& step = result.skipped[k];
      text += fmt::format("\n{} ({})", FileNamePart(step.newPath), step.reason);
    }
    if (result.skipped.size() > kShown)
      text += fmt::format("\nand {} more.", result.skipped.size() - kShown);
  }
  if (!result.error.empty())
    text += "\n\n" + result.error;
  return text;
}

}  // namespace orv
