// The checks a Batch Rename request passes before anything is asked, planned or renamed, one
// set for the dialog and the command line. A refusal is shown through Messages; the result
// names the field to correct.
#pragma once

#include <string>

#include "core/platform/Messages.h"
#include "core/rename/RenameListModel.h"
#include "core/rename/RenameNaming.h"

namespace orv {

struct RenameRequest {
  std::string batchDir;  // as given
  // The list the files are chosen in; none where they are named otherwise (the command line).
  const RenameListModel* list = nullptr;
  RenameOptions options;
  std::string newName;  // unused with options.keepName
};

// The field a refused request sends the user back to.
enum class RenameField { None, Directory, NewName };

struct RenameRequestCheck {
  bool ok = true;
  RenameField focus = RenameField::None;
};

// In this order: a directory, a list with files in it and some of them selected, and (unless
// each file keeps its own name) a new name that names a file in the directory: not empty, and
// without "/", which would move the files into another folder instead of renaming them.
RenameRequestCheck CheckRenameRequest(const RenameRequest& request, Messages& messages);

}  // namespace orv
