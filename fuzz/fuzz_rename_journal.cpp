// Feeds arbitrary bytes to the undo journal's reader as the content of a journal. Whatever it
// reads must be safe to undo: every name a plain name in the run's folder, the folder an
// absolute path, the damage told where it starts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/rename/RenameJournal.h"

namespace {

bool PlainName(const std::string& name) {
  return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
         name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const orv::Result<orv::JournalContents> read = orv::ParseJournalBytes(bytes);
  if (!read) {
    if (read.reason().empty())
      std::abort();
    return 0;
  }
  const orv::JournalContents& c = *read;
  if (c.validBytes > size)
    std::abort();
  if (c.headerDamaged) {
    if (!c.folder.empty() || !c.entries.empty())
      std::abort();
    return 0;
  }
  if (c.folder.empty() || c.folder[0] != '/' || c.folder.find('\0') != std::string::npos)
    std::abort();
  for (const orv::JournalEntry& entry : c.entries) {
    if (!PlainName(entry.oldName) || !PlainName(entry.newName))
      std::abort();
  }
  if (c.damagedRecord != 0 &&
      (c.damagedRecord != c.entries.size() + 1 || c.renamesFromDamage == 0 || c.damagedTail)) {
    std::abort();
  }
  return 0;
}
