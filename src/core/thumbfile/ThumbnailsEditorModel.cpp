/*
 * Holds the editor's state in two lists, a directory path, a file name and one description box,
 * and turns user actions into changes to them. Loading or starting a file fills the thumbnails
 * list, lists the directory, sorts that listing and, for a loaded file, removes the names the file
 * already has; the sort has to come before the removal. The box text belongs to the entry at
 * shownIndex_ and reaches it only when something commits it, so code that moves or removes entries
 * must keep that index in step. A snapshot of directory and entries, renewed after loads and
 * successful saves, decides whether closing asks about changes.
 */
#include "core/thumbfile/ThumbnailsEditorModel.h"

#include <algorithm>

#include "core/platform/DirectoryListing.h"
#include "core/platform/FileSystem.h"
#include "core/platform/Strings.h"
#include "core/thumbfile/ThumbnailsFile.h"

namespace orv {

namespace {

// Cuts UTF-8 text after `limit` characters, never inside one.
std::string CutCharacters(const std::string& text, size_t limit) {
  // Counts characters by their first bytes; UTF-8 continuation bytes have the form 10xxxxxx and
  // are skipped. With limit 1, "aé" (three bytes) is cut at index 1, where the second character
  // starts, giving "a".
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) {
      if (chars == limit)
        return text.substr(0, i);
      ++chars;
    }
  }
  return text;
}

}  // namespace

void ThumbnailsEditorModel::SetDescription(const std::string& text) {
  description_ = CutCharacters(text, kDescriptionLimit);
}

// A row outside the list counts as no selection: with three entries, 0 to 2 are kept, and 3 or -5
// become -1.
void ThumbnailsEditorModel::SelectThumbnail(int row) {
  thumbnailsSelection_ = row >= 0 && row < static_cast<int>(thumbnailsList_.size()) ? row : -1;
  CommitDescription();
}

// Leaves the rows valid, ascending and free of duplicates, which MoveToThumbnails relies on for
// its index arithmetic. With five files, {3, 1, 9, 3} becomes {1, 3}.
void ThumbnailsEditorModel::SetDirectorySelection(std::vector<int> rows) {
  const int n = static_cast<int>(directoryList_.size());
  std::erase_if(rows, [n](int r) { return r < 0 || r >= n; });
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  directorySelection_ = std::move(rows);
}

bool ThumbnailsEditorModel::FillDirectoryList() {
  directoryList_.clear();
  directorySelection_.clear();
  // An empty directory would list the current one; there is nothing to list then.
  if (!thumbnailsDirectory_.empty()) {
    if (const auto listing = ListDirectory(thumbnailsDirectory_)) {
      for (const DirectoryEntry& e : *listing) {
        if (!e.isDirectory)
          directoryList_.push_back(ImageEntry{e.name, "", "", ""});
      }
    }
  }
  // An unset directory, a failed listing and a folder holding only subdirectories all end in the
  // same message and a false result.
  if (!directoryList_.empty())
    return true;
  thumbnailsDirectory_.clear();
  messages_.Error("No files found!", "Error");
  return false;
}

// The binary search in ReconcileLists needs this order. Being stable, the sort leaves names that
// compare equal in the order they were listed.
void ThumbnailsEditorModel::SortDirectoryList() {
  std::stable_sort(directoryList_.begin(), directoryList_.end(),
                   [](const ImageEntry& a, const ImageEntry& b) {
                     return WindowsNameLess(a.fileName, b.fileName);
                   });
  // Selected rows are positions, so they would point at other files after the sort.
  directorySelection_.clear();
}

void ThumbnailsEditorModel::ReconcileLists() {
  for (const ImageEntry& entry : thumbnailsList_) {
    // Of names that differ only in case, the first in sorted order is the one taken.
    const auto it = std::lower_bound(directoryList_.begin(), directoryList_.end(), entry.fileName,
                                     [](const ImageEntry& e, const std::string& name) {
                                       return CompareNoCase(e.fileName, name) < 0;
                                     });
    // lower_bound gives the first name not less than the one sought, which may be a different name
    // or the end, so equality is tested separately. A name the file lists twice finds its match
    // only once unless the directory has another name equal to it without case.
    if (it != directoryList_.end() && CompareNoCase(it->fileName, entry.fileName) == 0) {
      directoryList_.erase(it);
    } else {
      messages_.Warn(entry.fileName +
                     " was listed in the file but doesn't\nseem to be in the directory.");
    }
  }
  directorySelection_.clear();
}

// Storing has to precede loading, because both use the same box. With entry 2 shown and row 5
// selected, the box goes into entry 2 and is then refilled from entry 5. With no selection, box
// and shownIndex_ stay as they are, so the next selection still stores the text.
void ThumbnailsEditorModel::CommitDescription() {
  if (thumbnailsSelection_ < 0)
    return;
  if (shownIndex_ != -1)
    thumbnailsList_[shownIndex_].description = description_;
  shownIndex_ = thumbnailsSelection_;
  description_ = thumbnailsList_[shownIndex_].description;
}

void ThumbnailsEditorModel::MoveThumbnailEntry(MoveKind kind) {
  const int n = static_cast<int>(thumbnailsList_.size());
  const int s = thumbnailsSelection_;
  if (s < 0)
    return;
  // Done before the edge check, so typed text is kept even when the entry can't move any further.
  thumbnailsList_[s].description = description_;
  const bool towardsTop = kind == MoveKind::Top || kind == MoveKind::Up;
  if ((towardsTop && s == 0) || (!towardsTop && s == n - 1))
    return;
  int target = 0;
  switch (kind) {
    case MoveKind::Top:
      target = 0;
      break;
    case MoveKind::Up:
      target = s - 1;
      break;
    case MoveKind::Down:
      target = s + 1;
      break;
    case MoveKind::Bottom:
      target = n - 1;
      break;
  }
  // The target is the row in the finished list. Moving row 1 of four to the bottom leaves three
  // entries after the erase, and inserting at 3 puts it at the end.
  ImageEntry entry = std::move(thumbnailsList_[s]);
  thumbnailsList_.erase(thumbnailsList_.begin() + s);
  thumbnailsList_.insert(thumbnailsList_.begin() + target, std::move(entry));
  // Selection and shown entry follow the moved item together; the box already holds its text and
  // needs no reload.
  thumbnailsSelection_ = target;
  shownIndex_ = target;
}

void ThumbnailsEditorModel::MoveToThumbnails() {
  if (directorySelection_.empty())
    return;
  // Each removal shifts the rows below it up by one.
  int removed = 0;
  // Going upwards keeps the correction simple: for rows {1, 3}, row 1 goes first, then the former
  // row 3 is found at 2.
  for (int i : directorySelection_) {
    const auto it = directoryList_.begin() + (i - removed);
    // The whole entry moves, so a file sent back earlier with MoveToDirectory returns with its
    // description.
    thumbnailsList_.push_back(std::move(*it));
    directoryList_.erase(it);
    ++removed;
  }
  directorySelection_.clear();
}

// Appending leaves the directory rows where they were, so directorySelection_ stays valid. The
// list isn't sorted again.
void ThumbnailsEditorModel::MoveToDirectory() {
  const int s = thumbnailsSelection_;
  if (s < 0)
    return;
  // The entry goes with the description it was last given; text typed since is dropped.
  directoryList_.push_back(std::move(thumbnailsList_[s]));
  thumbnailsList_.erase(thumbnailsList_.begin() + s);
  // The index must be reset along with the box, or the next CommitDescription would write the
  // emptied text into whichever entry took over this row.
  thumbnailsSelection_ = -1;
  description_.clear();
  shownIndex_ = -1;
}

void ThumbnailsEditorModel::CopyDescription(bool blankOnly) {
  if (thumbnailsList_.empty())
    return;
  const char* question =
      blankOnly ? "Copy the current description to all BLANK\nfiles decriptions?"
                : "Copy the current description to all other\nfiles decriptions? This will "
                  "overwrite all\nother description!";
  if (messages_.Ask(question, "Continue?", MessageIcon::Question, MessageButtons::YesNo) !=
      MessageAnswer::Yes) {
    return;
  }
  // With "Sunset" in the box and stored descriptions "" and "Beach", the blank-only copy changes
  // just the first. Blankness is judged by the stored text, not by uncommitted text in the box.
  for (ImageEntry& entry : thumbnailsList_) {
    if (!blankOnly || entry.description.empty())
      entry.description = description_;
  }
  messages_.Report(blankOnly ? "All BLANK descriptions updated. You must still save this file."
                             : "All descriptions updated. You must still save this file.");
}

void ThumbnailsEditorModel::CopyToAll() {
  CopyDescription(false);
}
void ThumbnailsEditorModel::CopyToBlank() {
  CopyDescription(true);
}

// Leaves the description box and both paths alone; callers that need those emptied do it
// themselves.
void ThumbnailsEditorModel::ClearLists() {
  thumbnailsList_.clear();
  directoryList_.clear();
  thumbnailsSelection_ = -1;
  directorySelection_.clear();
  shownIndex_ = -1;
}

void ThumbnailsEditorModel::LoadThumbnailsFile(bool withChooser) {
  if (withChooser) {
    std::optional<std::string> chosen = choosers_.ChooseTextFile(true);
    if (!chosen)
      return;
    thumbnailsFileName_ = std::move(*chosen);
  }
  // Reading appends to thumbnailsList_, so the old entries have to be gone first.
  ClearLists();
  description_.clear();
  if (!ReadThumbnailsFile(messages_, desktop_, thumbnailsFileName_, thumbnailsDirectory_,
                          thumbnailsList_)) {
    thumbnailsList_.clear();
    thumbnailsDirectory_.clear();
    thumbnailsFileName_.clear();
  } else if (!FillDirectoryList()) {
    thumbnailsList_.clear();
  } else {
    SortDirectoryList();
    ReconcileLists();
  }
  // Runs after failures too, so the emptied state becomes the baseline and isn't taken for an
  // edit.
  MarkSaved();
}

void ThumbnailsEditorModel::New() {
  std::optional<std::string> file = choosers_.ChooseTextFile(false);
  if (!file)
    return;
  thumbnailsFileName_ = std::move(*file);
  if (std::optional<std::string> folder =
          choosers_.BrowseForFolder("Select Folder Containing Thumbnails")) {
    // The description box keeps whatever it holds.
    ClearLists();
    thumbnailsDirectory_ = std::move(*folder);
    if (FillDirectoryList()) {
      SortDirectoryList();
      // The file comes into being at the first save; until then an empty list is no change.
      MarkSaved();
      return;
    }
  }
  // No folder, or nothing in it: the editor is left without a file name.
  thumbnailsFileName_.clear();
}

void ThumbnailsEditorModel::Save() {
  if (thumbnailsFileName_.empty()) {
    messages_.Error("No thmubnails file selected");
    return;
  }
  SaveStep();
}

void ThumbnailsEditorModel::SaveAs() {
  std::optional<std::string> file = choosers_.ChooseTextFile(false);
  if (!file)
    return;
  thumbnailsFileName_ = std::move(*file);
  SaveStep();
}

// The box is committed first so that the file gets the text on screen. The baseline moves only
// after a successful write; a failed one leaves the changes counted as unsaved.
void ThumbnailsEditorModel::SaveStep() {
  CommitDescription();
  if (thumbnailsList_.empty()) {
    messages_.Error("Nothing to save.");
    return;
  }
  if (WriteThumbnailsFile(messages_, thumbnailsFileName_, thumbnailsDirectory_, thumbnailsList_))
    MarkSaved();
}

void ThumbnailsEditorModel::MarkSaved() {
  savedDirectory_ = thumbnailsDirectory_;
  savedList_ = thumbnailsList_;
}

// Compares row by row, so reordering entries counts as a change even if their contents are the
// same. The directory listing itself plays no part.
bool ThumbnailsEditorModel::HasUnsavedChanges() const {
  if (thumbnailsDirectory_ != savedDirectory_ || thumbnailsList_.size() != savedList_.size())
    return true;
  for (size_t i = 0; i < thumbnailsList_.size(); ++i) {
    // A save stores the box's text into the shown entry first (CommitDescription).
    const bool pending = thumbnailsSelection_ >= 0 && static_cast<int>(i) == shownIndex_;
    const std::string& description = pending ? description_ : thumbnailsList_[i].description;
    if (thumbnailsList_[i].fileName != savedList_[i].fileName ||
        description != savedList_[i].description) {
      return true;
    }
  }
  return false;
}

bool ThumbnailsEditorModel::Close() {
  if (!thumbnailsFileName_.empty() && HasUnsavedChanges()) {
    const MessageAnswer answer = messages_.Ask("Do you want to save changes?", "Question",
                                               MessageIcon::Question, MessageButtons::YesNoCancel);
    // Cancelling returns before the lists are cleared, so editing can go on.
    if (answer == MessageAnswer::Cancel)
      return false;
    if (answer == MessageAnswer::Yes)
      Save();
  }
  ClearLists();
  return true;
}

}  // namespace orv
