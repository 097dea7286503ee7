#include "core/rename/RenameScan.h"

#include <algorithm>

#include "core/platform/DirectoryListing.h"
#include "core/platform/FileSystem.h"

namespace orv {

bool ScanDirectory(const std::string& batchDir, Messages& messages,
                   std::vector<RenameEntry>& scannedFiles, bool withDetails,
                   std::vector<std::string>* folderNames) {
  scannedFiles.clear();
  if (folderNames != nullptr)
    folderNames->clear();
  // Each entry goes straight into the list, in the order the listing came; the list is then
  // put into the listing's order as a whole.
  Result<ListingOrder> listed = ListDirectoryInto(
      batchDir, withDetails,
      [&](size_t most) {
        scannedFiles.reserve(most);
        if (folderNames != nullptr)
          folderNames->reserve(most);
      },
      [&](const DirectoryEntryView& e) {
        if (folderNames != nullptr)
          folderNames->emplace_back(e.name);
        if (e.isDirectory)
          return false;
        RenameEntry& entry = scannedFiles.emplace_back();
        PutFileName(entry, e.name);
        entry.createdTime = e.createdTime;
        entry.inode = e.inode;
        entry.sizeLow = static_cast<uint32_t>(e.size & 0xFFFFFFFFu);
        entry.sizeHigh = static_cast<uint32_t>(e.size >> 32);
        return true;
      });
  if (!listed) {
    // "No files found!" would send the user looking for files in a folder that isn't there.
    messages.ErrorWithCause("Couldn't read the directory.", batchDir.empty() ? "." : batchDir,
                            listed.reason(), "Error");
    return false;
  }
  PutInWindowsOrder(scannedFiles, *listed);
  if (scannedFiles.empty()) {
    messages.Error("No files found!", "Error");
    return false;
  }
  return true;
}

void SortFiles(std::vector<RenameEntry>& files, SortKey key) {
  int (*compare)(const RenameEntry&, const RenameEntry&) = CompareByName;
  if (key == SortKey::Date) {
    compare = CompareByDate;
  } else if (key == SortKey::Size) {
    compare = CompareBySize;
  }
  const auto less = [compare](const RenameEntry& a, const RenameEntry& b) {
    return compare(a, b) < 0;
  };
  // Equal keys keep the listing's order, so a resort always gives the same list. The listing
  // is mostly in name order already, and a list in order needs no sort.
  if (!std::is_sorted(files.begin(), files.end(), less))
    std::stable_sort(files.begin(), files.end(), less);
}

void ResortFiles(std::vector<RenameEntry>& scannedFiles, SortKey key, RenameListModel& list) {
  if (scannedFiles.empty())
    return;
  SortFiles(scannedFiles, key);
  FillList(scannedFiles, list);
}

void FillList(const std::vector<RenameEntry>& files, RenameListModel& list) {
  list.Clear();
  list.Reserve(files.size());
  for (const RenameEntry& entry : files)
    list.Append(entry.FileName());
}

}  // namespace orv
