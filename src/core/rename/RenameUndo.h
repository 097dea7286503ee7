// Taking a Batch Rename run back from its journal: each recorded file gets its old name again,
// newest first, with the same rename that never replaces a file. A file that is no longer
// where the run left it, or whose old name is taken, is skipped and reported, never forced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

struct UndoStep {
  std::string newPath;  // where the run put the file
  std::string oldPath;  // the name it had before
  std::string reason;   // why a skipped file stayed where it is
};

struct UndoResult {
  // False when the journal was not applied at all; `error` says why. When it was, `error` says
  // what could not be done: the renames a damaged journal could not take back, or the journal
  // not marked undone.
  bool applied = false;
  std::string error;
  std::string folder;
  std::vector<UndoStep> restored;  // in the order they were renamed back
  std::vector<UndoStep> skipped;
};

// Undoes the run recorded in the journal at `path` and marks the journal undone, so that it is
// never applied twice. A journal already undone, one whose run is still going, one that cannot
// be read, and one whose first record (the folder) is damaged are refused before any file is
// touched. Of a journal damaged further on, the renames before the damage are undone.
UndoResult UndoJournal(const std::string& path);

// Whether the journal at `path` records a run with renames that has not been undone.
bool CanUndo(const std::string& path);

// The desktop's question before it undoes the last run in `folder`, which renamed `renamed`
// files.
std::string UndoQuestionText(const std::string& folder, uint64_t renamed);

// The desktop's report of an undo: what came back and what was skipped, and why.
std::string UndoReportText(const UndoResult& result);

}  // namespace orv
