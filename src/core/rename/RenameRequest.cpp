/*
 * Tests a request one condition at a time and stops at the first that fails, so the user gets one
 * message and one field to correct. Nothing in the request is changed.
 */
#include "core/rename/RenameRequest.h"

namespace orv {

namespace {

RenameRequestCheck Refused(RenameField focus) {
  return RenameRequestCheck{false, focus};
}

}  // namespace

RenameRequestCheck CheckRenameRequest(const RenameRequest& request, Messages& messages) {
  if (request.batchDir.empty()) {
    messages.Error("You must select a directory containing the files to be renamed.", "Error",
                   MessageIcon::Error);
    return Refused(RenameField::Directory);
  }
  // A null list skips both list checks. Emptiness comes first, since an empty list has no
  // selection either.
  if (request.list != nullptr && request.list->Count() == 0) {
    messages.Error("No files in list!");
    return Refused(RenameField::None);
  }
  if (request.list != nullptr && request.list->SelectedIndices().empty()) {
    messages.Error("No files selected to rename!");
    return Refused(RenameField::None);
  }
  if (!request.options.keepName) {
    if (request.newName.empty()) {
      messages.Error("You specify a new file name.", "Error", MessageIcon::Error);
      return Refused(RenameField::NewName);
    }
    if (request.newName.find('/') != std::string::npos) {
      messages.Error("The new file name can't contain \"/\".", "Error", MessageIcon::Error);
      return Refused(RenameField::NewName);
    }
  }
  // The defaults of RenameRequestCheck mean accepted: ok is true and no field needs focus.
  return {};
}

}  // namespace orv
