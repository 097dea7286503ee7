#include "core/rename/RenamePreflight.h"

#include <algorithm>

#include <fmt/format.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "core/platform/DirectoryListing.h"
#include "core/platform/FileSystem.h"
#include "core/platform/Strings.h"

namespace orv {

// The names taken at each step of the walk, by reference: the folder's names and the new names
// stay where they are for the whole walk. Open addressing, so that a folder of many thousand
// files costs no allocation per name; the caller hashes each name once for all its uses.
class RenamePlanWalk::TakenNames {
 public:
  // `most`: the slots the walk can ever use. A third of the table or more stays empty, so
  // that every probe ends soon.
  explicit TakenNames(size_t most) {
    size_t size = 16;
    while (size < most + most / 2)
      size *= 2;
    slots_.resize(size);
  }
  // FNV-1a: names are short, and a light hash over their few bytes is all a table needs.
  static size_t Hash(std::string_view name) {
    uint64_t hash = 14695981039346656037u;
    for (const char c : name)
      hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    return static_cast<size_t>(hash ^ (hash >> 29));
  }
  bool Contains(std::string_view name, size_t hash) const {
    for (size_t at = hash & Mask();; at = (at + 1) & Mask()) {
      const Slot& slot = slots_[at];
      if (slot.state == kEmpty)
        return false;
      if (slot.state == kTaken && slot.Is(name))
        return true;
    }
  }
  // `name` is not taken yet.
  void Insert(std::string_view name, size_t hash) {
    size_t at = hash & Mask();
    while (slots_[at].state == kTaken)
      at = (at + 1) & Mask();
    slots_[at] = {name.data(), static_cast<uint32_t>(name.size()), kTaken};
  }
  void Erase(std::string_view name, size_t hash) {
    for (size_t at = hash & Mask();; at = (at + 1) & Mask()) {
      Slot& slot = slots_[at];
      if (slot.state == kEmpty)
        return;
      if (slot.state == kTaken && slot.Is(name)) {
        slot.state = kFreed;
        return;
      }
    }
  }

 private:
  // A freed slot keeps the probe chains through it intact.
  enum State : unsigned char { kEmpty, kTaken, kFreed };
  // Sixteen bytes, so that a large table stays close in the caches. A name longer than 4 GiB
  // is no file name.
  struct Slot {
    const char* data = nullptr;
    uint32_t size = 0;
    State state = kEmpty;
    bool Is(std::string_view name) const {
      return name.size() == size && std::memcmp(name.data(), data, size) == 0;
    }
  };
  size_t Mask() const { return slots_.size() - 1; }

  std::vector<Slot> slots_;
};

RenamePlanWalk::RenamePlanWalk(const std::vector<std::string>& folderNames,
                               const RenameParams& params, const RenameOptions& options) {
  // Numbered after the new name, every new name starts with it and no two are the same: when
  // no name of the folder starts with it either, no new name can ever be taken.
  if (!options.keepName && !options.atBeginning && !params.newName.empty() &&
      std::none_of(folderNames.begin(), folderNames.end(),
                   [&](const std::string& name) { return name.starts_with(params.newName); })) {
    return;
  }
  // A slot for each folder name, and at most one more for each step's new name: a new name
  // takes the first slot that is not taken, a freed one too.
  taken_ = std::make_unique<TakenNames>(folderNames.size() + params.workFiles.size());
  for (const std::string& name : folderNames) {
    const size_t hash = TakenNames::Hash(name);
    if (!taken_->Contains(name, hash))
      taken_->Insert(name, hash);
  }
}

RenamePlanWalk::~RenamePlanWalk() = default;

bool RenamePlanWalk::Step(const RenameEntry& entry, const PlannedRename& paths) {
  if (!taken_)
    return true;
  const size_t slash = paths.newPath.rfind('/');
  const std::string_view newName =
      std::string_view(paths.newPath).substr(slash == std::string::npos ? 0 : slash + 1);
  const size_t newHash = TakenNames::Hash(newName);
  // A name given to itself counts too: the no-replace rename refuses it.
  if (taken_->Contains(newName, newHash))
    return false;
  oldName_.assign(entry.baseName).append(entry.extension);
  taken_->Erase(oldName_, TakenNames::Hash(oldName_));
  taken_->Insert(newNames_.emplace_back(newName), newHash);
  return true;
}

RenamePreflight CheckRenamePlan(const RenameParams& params, const RenameOptions& options,
                                const std::vector<std::string>& folderNames) {
  RenamePreflight result;
  const size_t count = params.workFiles.size();
  RenamePlanWalk walk(folderNames, params, options);
  PlannedRename paths;
  for (size_t k = 0; k < count; ++k) {
    PlanFile(params, k, options, paths);
    if (!walk.Step(params.workFiles[k], paths))
      result.clashes.push_back({k, paths.oldPath, paths.newPath});
  }
  return result;
}

Result<RenamePreflight> CheckRenamePlan(const RenameParams& params, const RenameOptions& options) {
  const Result<std::vector<std::string>> names = ListDirectoryNames(params.batchDir);
  if (!names)
    return names.failure();
  return CheckRenamePlan(params, options, *names);
}

std::string RenamePlanText(const RenameParams& params, const RenameOptions& options, size_t shown) {
  std::string text;
  PlannedRename paths;
  const size_t count = params.workFiles.size();
  for (size_t k = 0; k < count && k < shown; ++k) {
    PlanFile(params, k, options, paths);
    if (!text.empty())
      text += '\n';
    text += FileNamePart(paths.oldPath) + " \u2192 " + FileNamePart(paths.newPath);
  }
  if (count > shown)
    text += fmt::format("\nand {} more.", count - shown);
  return text;
}

std::string PreflightQuestionText(const RenamePreflight& preflight) {
  const RenameClash& first = preflight.clashes.front();
  const size_t clashes = preflight.clashes.size();
  const size_t before = first.index;
  std::string text =
      clashes == 1 ? "1 of the new names already exists. The run would stop at " + first.newPath
                   : fmt::format(
                         "{} of the new names already exist. The run would "
                         "stop at {} (the first of them)",
                         clashes, first.newPath);
  if (before == 0)
    return text + " before renaming any file. Start it anyway?";
  return text + fmt::format(
                    " after renaming {}. Rename {} anyway?", Counted(before, "file", "files"),
                    before == 1 ? std::string("that file") : fmt::format("those {} files", before));
}

std::string PreflightClashLine(const RenameClash& clash) {
  return clash.newPath + " already exists: the run would stop here";
}

}  // namespace orv
