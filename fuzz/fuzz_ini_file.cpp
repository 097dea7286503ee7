// Any bytes as the text of orv.ini: parsing must not crash, and after a write both values must
// read back, both the ones just read and new ones.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/options/IniFile.h"

namespace {

// What a read gives for a value written as it stands: the profile rules drop the blanks at its
// ends, then one pair of matching quotes, and keep at most 259 characters.
std::string AsRead(std::string_view value) {
  constexpr std::string_view kBlanks = " \t\r";
  const size_t first = value.find_first_not_of(kBlanks);
  if (first == std::string_view::npos)
    return {};
  value = value.substr(first, value.find_last_not_of(kBlanks) - first + 1);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value.substr(0, 259));
}

orv::IniOptions Paths(std::string editor, std::string creator) {
  orv::IniOptions options;
  options.imageEditorPath = std::move(editor);
  options.thumbnailCreatorPath = std::move(creator);
  return options;
}

void Check(std::string_view content, const orv::IniOptions& paths) {
  const orv::Result<std::string> written = orv::UpdateOptions(content, paths);
  if (!written)
    std::abort();
  const orv::IniOptions expected =
      Paths(AsRead(paths.imageEditorPath), AsRead(paths.thumbnailCreatorPath));
  if (!(orv::ParseOptions(*written) == expected))
    std::abort();
  // Writing the same values again reads the same and, from the second write on, changes nothing.
  // (Only the second can differ: a value ending in a carriage return turns its line's LF end
  // into a CR LF end, which the next write keeps as it is.)
  const orv::Result<std::string> second = orv::UpdateOptions(*written, paths);
  if (!second || !(orv::ParseOptions(*second) == expected) ||
      orv::UpdateOptions(*second, paths).value_or("") != *second) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const orv::IniOptions read = orv::ParseOptions(content);
  if (read.imageEditorPath.size() > 259 || read.thumbnailCreatorPath.size() > 259)
    std::abort();
  Check(content, read);

  // New values as the Options dialog would hand them over: any bytes but a line feed.
  orv::IniOptions fresh = Paths("/usr/bin/" + std::string(content.substr(0, 40)), "/opt/x y");
  for (char& c : fresh.imageEditorPath) {
    if (c == '\n')
      c = '_';
  }
  Check(content, fresh);
  // A line feed would start a line of its own: such a value is refused.
  if (orv::UpdateOptions(content, Paths("/a\n[Options]", "")))
    std::abort();
  return 0;
}
