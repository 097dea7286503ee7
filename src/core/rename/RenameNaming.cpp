#include "core/rename/RenameNaming.h"

#include "core/platform/Strings.h"

namespace orv {

int FirstNumber(std::string_view startText) {
  return startText.empty() ? 1 : Atoi(startText);
}

size_t NumberWidth(int64_t firstNumber, size_t count) {
  // 64-bit arithmetic: a start near the int32 limit plus the count must not overflow.
  const int64_t last = firstNumber + static_cast<int64_t>(count) - 1;
  return std::to_string(last).size();
}

std::string NumberText(int64_t number, size_t width) {
  std::string digits = std::to_string(number);
  if (digits.size() < width)
    digits.insert(0, width - digits.size(), '0');
  return digits;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/')
    return dir + name;
  return dir + "/" + name;
}

std::string MakeOldPath(const std::string& batchDir, const RenameEntry& entry) {
  return JoinPath(batchDir, entry.baseName + entry.extension);
}

std::string MakeNewPath(const std::string& batchDir, const RenameEntry& entry,
                        const std::string& newName, const std::string& numberText,
                        const RenameOptions& options) {
  const std::string& namePart = options.keepName ? entry.baseName : newName;
  const std::string name = options.atBeginning ? numberText + namePart : namePart + numberText;
  return JoinPath(batchDir, name + entry.extension);
}

}  // namespace orv
