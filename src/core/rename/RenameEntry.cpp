#include "core/rename/RenameEntry.h"

#include "core/platform/Strings.h"

namespace orv {

RenameEntry SplitFileName(std::string_view fileName) {
  RenameEntry entry;
  const size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) {
    entry.baseName = fileName;
  } else {
    entry.baseName = fileName.substr(0, dot);
    entry.extension = fileName.substr(dot);
  }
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
  return sa < sb ? -1 : 1;
}

}  // namespace orv
