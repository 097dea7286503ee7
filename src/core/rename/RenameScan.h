// Reading a directory's files for Batch Rename and sorting them into the list.
#pragma once

#include <string>
#include <vector>

#include "core/platform/Messages.h"
#include "core/rename/RenameEntry.h"
#include "core/rename/RenameListModel.h"

namespace orv {

enum class SortKey { Name, Date, Size };

// Replaces `scannedFiles` with the files of `batchDir` (subdirectories left out, hidden files
// kept), in the order the directory lists them. False when the directory cannot be read (the
// message names it and the system's reason) or holds no file ("No files found!");
// `scannedFiles` is then empty. Without `withDetails` the entries carry no creation time and
// no size: enough for a list kept in name order. `folderNames` (when given) receives every
// name of the listing, directories too, in the order the system lists them.
bool ScanDirectory(const std::string& batchDir, Messages& messages,
                   std::vector<RenameEntry>& scannedFiles, bool withDetails = true,
                   std::vector<std::string>* folderNames = nullptr);

// Sorts `files` by `key`; equal keys keep their order.
void SortFiles(std::vector<RenameEntry>& files, SortKey key);

// Sorts `scannedFiles` by `key` and refills the list from it, nothing selected. An empty
// `scannedFiles` leaves both untouched.
void ResortFiles(std::vector<RenameEntry>& scannedFiles, SortKey key, RenameListModel& list);

// One unselected line per entry, in the entries' order.
void FillList(const std::vector<RenameEntry>& files, RenameListModel& list);

}  // namespace orv
