#include "core/rename/RenameScan.h"

#include <algorithm>

#include "core/platform/FileSystem.h"

namespace orv {

bool ScanDirectory(const std::string& batchDir, Messages& messages,
                   std::vector<RenameEntry>& scannedFiles, bool withDetails) {
  scannedFiles.clear();
  const auto listing = ListDirectory(batchDir, withDetails);
  if (listing) {
    for (const DirectoryEntry& e : *listing) {
      if (e.isDirectory)
        continue;
      RenameEntry entry = SplitFileName(e.name);
      entry.createdTime = e.createdTime;
      entry.sizeLow = static_cast<uint32_t>(e.size & 0xFFFFFFFFu);
      entry.sizeHigh = static_cast<uint32_t>(e.size >> 32);
      scannedFiles.push_back(std::move(entry));
    }
  }
  if (scannedFiles.empty()) {
    messages.Show("No files found!", "Error");
    return false;
  }
  return true;
}

void ResortFiles(std::vector<RenameEntry>& scannedFiles, SortKey key, RenameListModel& list) {
  if (scannedFiles.empty())
    return;
  int (*compare)(const RenameEntry&, const RenameEntry&) = CompareByName;
  if (key == SortKey::Date) {
    compare = CompareByDate;
  } else if (key == SortKey::Size) {
    compare = CompareBySize;
  }
  // Equal keys keep the listing's order, so a resort always gives the same list.
  std::stable_sort(
      scannedFiles.begin(), scannedFiles.end(),
      [compare](const RenameEntry& a, const RenameEntry& b) { return compare(a, b) < 0; });
  FillList(scannedFiles, list);
}

void FillList(const std::vector<RenameEntry>& files, RenameListModel& list) {
  list.Clear();
  for (const RenameEntry& entry : files)
    list.Append(entry.FileName());
}

}  // namespace orv
