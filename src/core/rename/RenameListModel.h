// The Batch Rename file list as the user arranges it: ordered lines of text, each selected or
// not. The dialog mirrors it in its list control; a run renames its selected lines, top to
// bottom.
#pragma once

#include <string>
#include <vector>

#include "core/platform/Messages.h"
#include "core/rename/RenameEntry.h"

namespace orv {

class RenameListModel {
 public:
  size_t Count() const { return lines_.size(); }
  const std::string& Text(size_t index) const { return lines_[index]; }
  bool IsSelected(size_t index) const { return selected_[index]; }
  // Indices of the selected lines in ascending order.
  std::vector<size_t> SelectedIndices() const;

  void Clear();
  // Room for `count` lines, so that filling a long list moves nothing.
  void Reserve(size_t count);
  void Append(std::string text);
  // Inserts an unselected line before `index` (at the end when `index` is Count()).
  void Insert(size_t index, std::string text);
  void Delete(size_t index);
  void SetSelected(size_t index, bool selected);
  void SelectAll();
  void ClearAll();

 private:
  std::vector<std::string> lines_;
  std::vector<bool> selected_;
};

enum class RenameMoveKind { Top, Up, Down, Bottom };

// "top" and "bot" gather the selected lines at that end in their relative order; "up" and
// "dn" move each selected line one place, adjacent ones as a block. Nothing moves when the
// selection already touches the end it moves towards. An empty list is reported.
void MoveSelected(RenameListModel& list, RenameMoveKind kind, Messages& messages);

// The selected lines, top to bottom, split into name and extension; false (and nothing
// shown) when no line is selected.
bool BuildWorkList(const RenameListModel& list, std::vector<RenameEntry>& workFiles,
                   Messages& messages);

}  // namespace orv
