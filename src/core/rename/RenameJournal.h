// The undo journal of a Batch Rename run: one file per run that records, ahead of each rename,
// which file is about to get which name, so that any run (finished, stopped, failed or cut
// short by a crash) can be taken back. Names are stored as raw bytes, so any file name
// round-trips, and every record carries a checksum, so a tail torn by a crash is recognised
// and left out.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/Result.h"

namespace orv {

// One file of a run: its names before and after, and the file itself (device and inode as
// they were just before the rename), so that an undo can tell whether the new name still
// holds it.
struct JournalEntry {
  std::string oldName;
  std::string newName;
  uint64_t device = 0;
  uint64_t inode = 0;  // 0: the old name held no file when the run came to it
};

// How the run ended, as its last record says; CutShort when it never said (killed, crashed).
enum class JournalEnd { CutShort, Completed, Stopped, Failed };

struct JournalContents {
  std::string folder;  // absolute, as the run found it
  int64_t startedNs = 0;
  std::vector<JournalEntry> entries;  // in the order of the run
  JournalEnd end = JournalEnd::CutShort;
  uint64_t renamed = 0;  // files renamed, from the end record; every entry when cut short
  bool undone = false;
  // A record at the end was incomplete or damaged and was left out: the tail a crash tears.
  bool damagedTail = false;
  // The first record, which names the folder, is damaged: the folder is unknown and nothing
  // can be undone; `renamed` counts the renames the sound records after it tell of.
  bool headerDamaged = false;
  // A record before the end is damaged, or names no plain file name (a path, ".", "..", an
  // empty name): it is record `damagedRecord` of the renames, counted from 1, and `entries`
  // are the sound ones before it. Nothing from it on is trusted to rename a file;
  // `renamesFromDamage` is how many renames the journal records from it on, as far as the
  // records after it tell. 0 when no record is damaged.
  uint64_t damagedRecord = 0;
  uint64_t renamesFromDamage = 0;
  uint64_t validBytes = 0;  // the journal up to its last sound record
};

// The most a journal may hold: a run of several million files writes less.
inline constexpr uint64_t kMostJournalBytes = uint64_t{256} << 20;

// The journal of a run as it goes: created at its start, each intent written and synced
// before its rename (the intents of a batch of files in one write), and the end synced too.
// It holds a lock on the file for the whole run, so that no undo or clean-up touches a
// journal that is still being written.
class RenameJournal {
 public:
  // Creates `journalDir` if needed and a new journal in it for a run in `folder`, and removes
  // journals older than 30 days or beyond the newest 50. Fails when the journal cannot be
  // created and synced.
  static Result<std::unique_ptr<RenameJournal>> Begin(const std::string& journalDir,
                                                      const std::string& folder);
  ~RenameJournal();
  RenameJournal(const RenameJournal&) = delete;
  RenameJournal& operator=(const RenameJournal&) = delete;

  const std::string& path() const { return path_; }

  // Records that the file at `oldPath` is about to be renamed to `newPath` (both in the run's
  // folder). Fails when the record did not reach the file: the rename must not happen then.
  Status RecordIntent(const std::string& oldPath, const std::string& newPath);

  // The same for several files in one write: AddIntent puts each record aside, WriteIntents
  // hands them all to the system at once and syncs them. None of those renames may
  // happen before WriteIntents succeeded. The names are those of the files inside the run's
  // folder. `inode` is the old file's inode number as the folder's listing gave it, which
  // spares a look at the file where the file system's listings are known to agree with the
  // files; 0 looks the file up. Once a write failed, every later one fails too.
  void AddIntent(std::string_view oldName, std::string_view newName, uint64_t inode);
  Status WriteIntents();

  // Writes how the run ended and syncs. A run that renamed nothing has nothing to undo, and its
  // journal is removed instead, so that it does not hide the run before it.
  Status Finish(JournalEnd end, uint64_t renamed);

 private:
  RenameJournal(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

  // Whether inode numbers from the folder's listing, with the folder's device, name the files.
  enum class ListingIds { Unknown, Unchecked, Trusted, Untrusted };

  int fd_;
  std::string path_;
  std::string folder_;                  // the run's folder, with a "/" after it
  std::string record_;                  // records not yet written
  std::optional<Failure> writeFailed_;  // why a write failed, after which none is made
  ListingIds listingIds_ = ListingIds::Unknown;
  uint64_t folderDevice_ = 0;
};

// Reads a journal; fails when the file cannot be read, is no journal, or is larger than any
// journal a run writes. Damage is told in the contents (damagedTail, headerDamaged,
// damagedRecord).
Result<JournalContents> ReadJournal(const std::string& path);
// The same from the file open on `fd` (read with pread, from its start).
Result<JournalContents> ReadJournalFrom(int fd);
// The same from the bytes of a journal.
Result<JournalContents> ParseJournalBytes(std::string_view bytes);

// The journals of `journalDir`, newest first (full paths).
std::vector<std::string> ListJournals(const std::string& journalDir);

// The newest journal of a run in `folder` (compared as an absolute path), if any.
std::optional<std::string> FindLastJournal(const std::string& journalDir,
                                           const std::string& folder);

// Removes the journals beyond the newest `keep` and those last written before `oldestNs`,
// leaving alone any that a run still holds.
void PruneJournals(const std::string& journalDir, size_t keep, int64_t oldestNs);

// `folder` as an absolute path with links resolved; as given when it cannot be resolved.
std::string AbsoluteFolder(const std::string& folder);

// Marks the journal open on `fd` undone, after its last sound record.
Status MarkJournalUndone(int fd, const JournalContents& contents, uint64_t restored,
                         uint64_t skipped);

}  // namespace orv
