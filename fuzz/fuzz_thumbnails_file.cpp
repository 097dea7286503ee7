// Feeds arbitrary bytes to the thumbnails file reader as the text of a file. Whatever it reads
// must survive a write and a second read unchanged, apart from line breaks inside values, which
// the writer turns into blanks. All in memory: only the directory line's check looks at the
// file system.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "QuietMessages.h"
#include "core/platform/FileSystem.h"
#include "core/thumbfile/ThumbnailsFile.h"

namespace {

class NullDesktop : public orv::Desktop {
 public:
  bool OpenDocument(const std::string&) override { return true; }
  orv::Status StartProgram(const std::string&, const std::vector<std::string>&) override {
    return orv::Ok();
  }
  orv::Status OpenInTextEditor(const std::string&) override { return orv::Ok(); }
};

std::string OneLine(std::string s) {
  for (char& c : s) {
    if (c == '\n' || c == '\r')
      c = ' ';
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  orv::fuzz::QuietMessages messages;
  NullDesktop desktop;
  std::string directory;
  orv::ImageEntries entries;
  if (!orv::ReadThumbnailsText(messages, desktop, "in.txt", content, directory, entries)) {
    if (!entries.empty())
      std::abort();
    return 0;
  }
  const std::string written = orv::ThumbnailsText(directory, entries);

  std::string directory2;
  orv::ImageEntries entries2;
  const bool again =
      orv::ReadThumbnailsText(messages, desktop, "out.txt", written, directory2, entries2);
  const std::string expectedDirectory = OneLine(directory);
  if (again != orv::PathExists(expectedDirectory))
    std::abort();
  if (!again)
    return 0;
  if (directory2 != expectedDirectory || entries2.size() != entries.size())
    std::abort();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries2[i].fileName != OneLine(entries[i].fileName) ||
        entries2[i].description != OneLine(entries[i].description)) {
      std::abort();
    }
  }
  return 0;
}
