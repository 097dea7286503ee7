/*
 * Keeps each line's text and selection flag in two parallel vectors, so adding or removing a line
 * must change both at the same index. MoveSelected works from one snapshot of the selected
 * indices, correcting it for the moves already made. BuildWorkList reads the same ascending
 * indices to turn the selected lines into entries.
 */
#include "core/rename/RenameListModel.h"

#include <new>

namespace orv {

std::vector<size_t> RenameListModel::SelectedIndices() const {
  std::vector<size_t> indices;
  for (size_t i = 0; i < selected_.size(); ++i) {
    if (selected_[i])
      indices.push_back(i);
  }
  return indices;
}

void RenameListModel::Clear() {
  lines_.clear();
  selected_.clear();
}

void RenameListModel::Reserve(size_t count) {
  lines_.reserve(count);
  selected_.reserve(count);
}

void RenameListModel::Append(std::string text) {
  lines_.push_back(std::move(text));
  selected_.push_back(false);
}

void RenameListModel::Insert(size_t index, std::string text) {
  // An iterator beyond end() would be undefined, so index 9 in a list of 4 lines appends.
  if (index > lines_.size())
    index = lines_.size();
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), std::move(text));
  selected_.insert(selected_.begin() + static_cast<std::ptrdiff_t>(index), false);
}

void RenameListModel::Delete(size_t index) {
  if (index >= lines_.size())
    return;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
  selected_.erase(selected_.begin() + static_cast<std::ptrdiff_t>(index));
}

void RenameListModel::SetSelected(size_t index, bool selected) {
  if (index < selected_.size())
    selected_[index] = selected;
}

void RenameListModel::SelectAll() {
  selected_.assign(selected_.size(), true);
}

void RenameListModel::ClearAll() {
  selected_.assign(selected_.size(), false);
}

void MoveSelected(RenameListModel& list, RenameMoveKind kind, Messages& messages) {
  const size_t count = list.Count();
  if (count == 0) {
    messages.Error("No file selected!");
    return;
  }
  std::vector<size_t> s;
  try {
    s = list.SelectedIndices();
  } catch (const std::bad_alloc&) {
    messages.Error("memory error");
    return;
  }
  const size_t n = s.size();
  // Each step picks the line by where the earlier steps have put it, and the first line found
  // already at the end it moves towards stops the whole command.
  for (size_t i = 0; i < n; ++i) {
    size_t from = 0;
    size_t to = 0;
    switch (kind) {
      case RenameMoveKind::Up:
        // Ascending order keeps later indices valid: with 2 and 3 selected, 2 goes to 1, then 3 to
        // 2.
        from = s[i];
        if (from == 0)
          return;
        to = from - 1;
        break;
      case RenameMoveKind::Down:
        from = s[n - 1 - i];
        if (from == count - 1)
          return;
        to = from + 1;
        break;
      case RenameMoveKind::Top:
        // Each earlier move to the front pushed this line down by one: with 2 and 5 selected, 5
        // goes to 0, then 2 is found at 3 and goes ahead of it.
        from = s[n - 1 - i] + i;
        if (from == 0)
          return;
        to = 0;
        break;
      case RenameMoveKind::Bottom:
        // Each earlier move took away a line above this one: with 1 and 3 selected, the second is
        // found at 2.
        from = s[i] - i;
        if (from == count - 1)
          return;
        to = count - 1;
        break;
    }
    // A copy, because Delete invalidates the reference Text returns. The list is then one shorter,
    // so a `to` of count - 1 appends.
    std::string text = list.Text(from);
    list.Delete(from);
    list.Insert(to, std::move(text));
    list.SetSelected(to, true);
  }
}

bool BuildWorkList(const RenameListModel& list, std::vector<RenameEntry>& workFiles,
                   Messages& messages) {
  // Cleared before anything can fail, so a false return leaves no old entries.
  workFiles.clear();
  std::vector<size_t> selected;
  try {
    selected = list.SelectedIndices();
    if (selected.empty())
      return false;
    workFiles.reserve(selected.size());
  } catch (const std::bad_alloc&) {
    messages.Error("memory error");
    return false;
  }
  for (size_t index : selected)
    workFiles.push_back(SplitFileName(list.Text(index)));
  return true;
}

}  // namespace orv
