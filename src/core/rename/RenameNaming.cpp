/*
 * Turns a start number and a file count into padded number text, and joins it with folder, name
 * and extension. NumberWidth gives one width for a whole run, which NumberText and AppendNewName
 * then apply to each number. The functions that return a path start from an empty string and leave
 * the joining to PutOldPath and PutNewPath.
 */
#include "core/rename/RenameNaming.h"

#include <charconv>

#include "core/platform/Strings.h"

namespace orv {

int FirstNumber(std::string_view startText) {
  return startText.empty() ? 1 : Atoi(startText);
}

// Five files starting at 8 end at 12, so the width is 2 and the first number is written 08. A
// minus sign counts as a character.
size_t NumberWidth(int64_t firstNumber, size_t count) {
  // 64-bit arithmetic: a start near the int32 limit plus the count must not overflow.
  const int64_t last = firstNumber + static_cast<int64_t>(count) - 1;
  char digits[24];
  return static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, last).ptr - digits);
}

namespace {

// `number` in decimal with leading zeros up to `width`, appended to `out`.
void AppendNumberText(std::string& out, int64_t number, size_t width) {
  // An int64_t takes at most 20 characters with its sign, so to_chars always has room.
  char digits[24];
  const size_t length =
      static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
  // Without this test the unsigned difference could wrap: a run from -10 to -8 has width 2, yet
  // -10 takes three characters and is written whole.
  if (length < width)
    out.append(width - length, '0');
  out.append(digits, length);
}

}  // namespace

std::string NumberText(int64_t number, size_t width) {
  std::string text;
  AppendNumberText(text, number, width);
  return text;
}

void PutOldPath(std::string& path, const std::string& batchDir, const RenameEntry& entry) {
  PutFolderPart(path, batchDir, entry.baseName.size() + entry.extension.size());
  path.append(entry.baseName).append(entry.extension);
}

void PutNewPath(std::string& path, const std::string& batchDir, const RenameEntry& entry,
                const std::string& newName, const std::string& numberText,
                const RenameOptions& options) {
  const std::string& namePart = options.keepName ? entry.baseName : newName;
  // The length passed covers the three parts appended below; keep the two in step.
  PutFolderPart(path, batchDir, namePart.size() + numberText.size() + entry.extension.size());
  if (options.atBeginning) {
    path.append(numberText).append(namePart);
  } else {
    path.append(namePart).append(numberText);
  }
  path.append(entry.extension);
}

void AppendNewName(std::string& out, const RenameEntry& entry, const std::string& newName,
                   int64_t number, size_t width, const RenameOptions& options) {
  // With "trip", 7, width 3 and ".jpg" this gives trip007.jpg, or 007trip.jpg with atBeginning.
  // The order must match PutNewPath.
  const std::string& namePart = options.keepName ? entry.baseName : newName;
  if (!options.atBeginning)
    out.append(namePart);
  AppendNumberText(out, number, width);
  if (options.atBeginning)
    out.append(namePart);
  out.append(entry.extension);
}

std::string MakeOldPath(const std::string& batchDir, const RenameEntry& entry) {
  std::string path;
  PutOldPath(path, batchDir, entry);
  return path;
}

std::string MakeNewPath(const std::string& batchDir, const RenameEntry& entry,
                        const std::string& newName, const std::string& numberText,
                        const RenameOptions& options) {
  std::string path;
  PutNewPath(path, batchDir, entry, newName, numberText, options);
  return path;
}

}  // namespace orv
