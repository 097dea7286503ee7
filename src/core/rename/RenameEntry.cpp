/*
 * Splits file names into a base name and an extension, and compares entries three ways by one sort
 * key each.
 */
#include "core/rename/RenameEntry.h"

#include <algorithm>

#include "core/platform/Strings.h"

namespace orv {

void PutFileName(RenameEntry& entry, std::string_view fileName) {
  // Without a dot rfind gives npos, the largest size_t, so min picks the full length; ".profile"
  // gets an empty base name.
  const size_t dot = std::min(fileName.rfind('.'), fileName.size());
  entry.baseName.assign(fileName.substr(0, dot));
  entry.extension.assign(fileName.substr(dot));
}

RenameEntry SplitFileName(std::string_view fileName) {
  RenameEntry entry;
  PutFileName(entry, fileName);
  return entry;
}

int CompareByName(const RenameEntry& a, const RenameEntry& b) {
  return CompareNoCase(a.baseName, b.baseName);
}

int CompareByDate(const RenameEntry& a, const RenameEntry& b) {
  if (a.createdTime == b.createdTime)
    return 0;
  return a.createdTime < b.createdTime ? -1 : 1;
}

int CompareBySize(const RenameEntry& a, const RenameEntry& b) {
  const uint64_t sa = a.Size();
  const uint64_t sb = b.Size();
  if (sa == sb)
    return 0;
  // Compared, not subtracted: an unsigned 64-bit difference would wrap and need not fit an int.
  return sa < sb ? -1 : 1;
}

}  // namespace orv
