// One file of the Batch Rename list: its name split at the last dot, and the creation time and
// size that the sort keys use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

struct RenameEntry {
  std::string baseName;     // up to, not including, the last dot; the whole name without a dot
  std::string extension;    // the last dot and what follows it; empty without a dot
  int64_t createdTime = 0;  // birth time, else modification time (ns since the Unix epoch)
  uint32_t sizeLow = 0;
  uint32_t sizeHigh = 0;
  // The file's inode number as the folder's listing gave it; 0 when the entry did not come
  // from a listing.
  uint64_t inode = 0;

  std::string FileName() const { return baseName + extension; }
  uint64_t Size() const { return (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow; }
};

// Only the two name parts are filled in; baseName + extension gives `fileName` back.
RenameEntry SplitFileName(std::string_view fileName);
// The same into an entry's two name parts, the rest of it left as it is.
void PutFileName(RenameEntry& entry, std::string_view fileName);

// Each returns <0, 0 or >0.
// Case-insensitive on the base names; the extensions play no part.
int CompareByName(const RenameEntry& a, const RenameEntry& b);
// The older file first.
int CompareByDate(const RenameEntry& a, const RenameEntry& b);
// The smaller file first.
int CompareBySize(const RenameEntry& a, const RenameEntry& b);

}  // namespace orv
