// How a run names the files: the zero-padded number and the four forms of the new path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/platform/Paths.h"
#include "core/rename/RenameEntry.h"

namespace orv {

struct RenameOptions {
  bool keepName = false;     // "Keep Existing File Name." instead of the new name
  bool atBeginning = false;  // the number before the name instead of after it

  bool operator==(const RenameOptions&) const = default;
};

// The number of the first file: 1 for an empty "Starting #:" text, else its atoi value.
int FirstNumber(std::string_view startText);

// The characters of the last number of a run of `count` files; every number is padded to it.
size_t NumberWidth(int64_t firstNumber, size_t count);
// `number` in decimal, with leading zeros up to `width`.
std::string NumberText(int64_t number, size_t width);

std::string MakeOldPath(const std::string& batchDir, const RenameEntry& entry);
// The name part (the new name, or the entry's own base name) with the number after or before
// it, and the entry's extension unchanged.
std::string MakeNewPath(const std::string& batchDir, const RenameEntry& entry,
                        const std::string& newName, const std::string& numberText,
                        const RenameOptions& options);
// The same paths put in place of what `path` held, reusing its room: a run plans two paths for
// every file.
void PutOldPath(std::string& path, const std::string& batchDir, const RenameEntry& entry);
void PutNewPath(std::string& path, const std::string& batchDir, const RenameEntry& entry,
                const std::string& newName, const std::string& numberText,
                const RenameOptions& options);
// The new name alone, appended to `out`: as MakeNewPath names the file, without its folder, the
// number being `number` padded to `width`.
void AppendNewName(std::string& out, const RenameEntry& entry, const std::string& newName,
                   int64_t number, size_t width, const RenameOptions& options);

}  // namespace orv
