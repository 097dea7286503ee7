#include "core/rename/RenameJournal.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/platform/DirectoryListing.h"
#include "core/platform/FileContent.h"
#include "core/platform/FileSystem.h"
#include "core/platform/Strings.h"
#include "core/rename/RenameNaming.h"

namespace orv {

namespace {

// The file starts with these bytes; then come records, each
//   type (1 byte), payload length (4 bytes), payload, CRC-32 of the three before (4 bytes),
// numbers little-endian, byte strings as a 4-byte length and the raw bytes.
constexpr std::string_view kMagic{"ORVRJ01\n"};
constexpr std::string_view kExtension{".journal"};
constexpr char kHeader = 'H';  // started (ns), process id, folder
constexpr char kIntent = 'R';  // device, inode, old name, new name
constexpr char kEnd = 'E';     // how the run ended, files renamed
constexpr char kUndone = 'U';  // files restored, files skipped, when (ns)
constexpr size_t kRecordOverhead = 1 + 4 + 4;
// No record comes near this; a larger length is damage, not a record.
constexpr uint32_t kMaxPayload = 1u << 20;

// The CRC-32 of zlib, gzip and PNG (polynomial 0xEDB88320, reflected, inverted before and
// after).
uint32_t Crc32(std::string_view bytes) {
  return ::libdeflate_crc32(0, bytes.data(), bytes.size());
}

// Writes `value` at `at`, least significant byte first; returns the byte after it.
char* PutNumberAt(char* at, uint64_t value, int bytes) {
  for (int k = 0; k < bytes; ++k)
    *at++ = static_cast<char>((value >> (8 * k)) & 0xFFu);
  return at;
}

void PutNumber(std::string& out, uint64_t value, int bytes) {
  char digits[8];
  out.append(digits, PutNumberAt(digits, value, bytes));
}

// What follows the last "/" of `path`, without a copy.
std::string_view NamePart(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void PutBytes(std::string& out, std::string_view bytes) {
  PutNumber(out, bytes.size(), 4);
  out.append(bytes);
}

// Starts a record of `type` in `out`; FinishRecord fills in its length and checksum.
size_t StartRecord(std::string& out, char type) {
  const size_t start = out.size();
  out.push_back(type);
  PutNumber(out, 0, 4);
  return start;
}

void FinishRecord(std::string& out, size_t start) {
  const uint64_t length = out.size() - start - 5;
  for (int k = 0; k < 4; ++k)
    out[start + 1 + k] = static_cast<char>((length >> (8 * k)) & 0xFFu);
  PutNumber(out, Crc32(std::string_view(out).substr(start)), 4);
}

// Reads numbers and byte strings off a record's payload; any read past its end fails.
class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
  bool Number(uint64_t& value, int width) {
    if (bytes_.size() - at_ < static_cast<size_t>(width))
      return false;
    value = 0;
    for (int k = 0; k < width; ++k)
      value |= static_cast<uint64_t>(static_cast<unsigned char>(bytes_[at_ + k])) << (8 * k);
    at_ += width;
    return true;
  }
  bool Bytes(std::string& value) {
    uint64_t length = 0;
    if (!Number(length, 4) || bytes_.size() - at_ < length)
      return false;
    value.assign(bytes_.substr(at_, length));
    at_ += length;
    return true;
  }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

// File systems whose listings give each file the inode number that stat gives it. Others
// (overlays, network and FUSE file systems) may number a listing's entries on their own.
bool ListingInodesAreFileInodes(const struct statfs& fs) {
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

// A name that sorts by the run's start: the UTC time to the nanosecond, then the process.
std::string JournalName(int64_t startedNs, int attempt) {
  const time_t seconds = static_cast<time_t>(startedNs / 1000000000);
  tm utc{};
  ::gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &utc);
  std::string name = stamp;
  const std::string nanos = std::to_string(startedNs % 1000000000);
  name += "." + std::string(9 - nanos.size(), '0') + nanos + "Z-" + std::to_string(::getpid());
  if (attempt > 0)
    name += "-" + std::to_string(attempt);
  return name + std::string(kExtension);
}

// The reason given for a file that is no journal.
constexpr const char* kNotAJournal = "it is not an undo journal";

// A crash can leave at most the last write of a run half on the disk: a batch of intents (a few
// hundred records of a few hundred bytes), or the end. Damage that runs on to the end of the
// file and is no longer than this is taken for such a torn tail; where a sound record follows
// damage, or more than this follows it, the journal was damaged some other way.
constexpr size_t kTornTailMost = size_t{1} << 20;
// How far past damage a sound record is looked for.
constexpr size_t kResyncWindow = size_t{1} << 20;
// A record's payload: the longest name a folder can hold, twice, with its numbers; the header's
// folder is a path.
constexpr size_t kMostName = 255;
constexpr size_t kMostFolder = 4096;

// A file name as a run records it: one name in the run's folder, never a path or a step out of
// it, and no name the system would cut at a NUL byte.
bool IsPlainName(std::string_view name) {
  return !name.empty() && name.size() <= kMostName && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// The record that starts at `at`, when its length fits and its checksum holds.
struct RawRecord {
  char type;
  std::string_view payload;
  size_t size;  // with the type, the length and the checksum
};

std::optional<RawRecord> RecordAt(std::string_view bytes, size_t at) {
  const std::string_view rest = bytes.substr(std::min(at, bytes.size()));
  uint64_t length = 0;
  Cursor lengthCursor(rest.substr(std::min<size_t>(1, rest.size())));
  if (rest.size() < kRecordOverhead || !lengthCursor.Number(length, 4) || length > kMaxPayload ||
      rest.size() < kRecordOverhead + length) {
    return std::nullopt;
  }
  uint64_t crc = 0;
  Cursor crcCursor(rest.substr(5 + length));
  crcCursor.Number(crc, 4);
  if (crc != Crc32(rest.substr(0, 5 + length)))
    return std::nullopt;
  return RawRecord{rest[0], rest.substr(5, length), kRecordOverhead + length};
}

bool ReadHeaderRecord(const RawRecord& record, JournalContents& contents) {
  Cursor payload(record.payload);
  uint64_t started = 0, pid = 0;
  if (record.type != kHeader || !payload.Number(started, 8) || !payload.Number(pid, 4) ||
      !payload.Bytes(contents.folder)) {
    return false;
  }
  contents.startedNs = static_cast<int64_t>(started);
  // The folder is where every name is joined to: an absolute path, as a run writes it.
  return !contents.folder.empty() && contents.folder[0] == '/' &&
         contents.folder.size() <= kMostFolder && contents.folder.find('\0') == std::string::npos;
}

// What a record after the header says. A record of a type this version does not know is
// skipped: a later version may add some.
enum class Taken { Intent, End, Undone, Other, Unsound };

Taken ReadRecord(const RawRecord& record, JournalEntry& entry, JournalEnd& end, uint64_t& renamed) {
  Cursor payload(record.payload);
  switch (record.type) {
    case kIntent:
      return payload.Number(entry.device, 8) && payload.Number(entry.inode, 8) &&
                     payload.Bytes(entry.oldName) && payload.Bytes(entry.newName) &&
                     IsPlainName(entry.oldName) && IsPlainName(entry.newName)
                 ? Taken::Intent
                 : Taken::Unsound;
    case kEnd: {
      uint64_t how = 0;
      if (!payload.Number(how, 1) || !payload.Number(renamed, 8) || how < 1 || how > 3)
        return Taken::Unsound;
      end = static_cast<JournalEnd>(how);
      return Taken::End;
    }
    case kUndone:
      return Taken::Undone;
    case kHeader:
      return Taken::Unsound;
    default:
      return Taken::Other;
  }
}

// The record at `at`, read and judged.
struct ReadAtResult {
  Taken taken = Taken::Unsound;
  JournalEntry entry;  // of an intent
  JournalEnd end = JournalEnd::CutShort;
  uint64_t renamed = 0;  // of an end
  size_t size = 0;
};

ReadAtResult ReadAt(std::string_view bytes, size_t at) {
  ReadAtResult read;
  if (const std::optional<RawRecord> record = RecordAt(bytes, at)) {
    read.taken = ReadRecord(*record, read.entry, read.end, read.renamed);
    read.size = record->size;
  }
  return read;
}

// The longest payload a run writes in a record of `type`; 0 for a type it does not write after
// the header.
size_t MostPayload(char type) {
  switch (type) {
    case kIntent:
      return 8 + 8 + 2 * (4 + kMostName);
    case kEnd:
      return 1 + 8;
    case kUndone:
      return 3 * 8;
    default:
      return 0;
  }
}

// Where the next sound record of a known type after damage at `from` begins, looked for within
// the window; npos when there is none. A length no such record has is passed by before any
// checksum is taken, so that damage costs at most a short checksum per byte of the window.
size_t Resync(std::string_view bytes, size_t from) {
  const size_t last = std::min(bytes.size(), from + kResyncWindow);
  for (size_t at = from; at < last; ++at) {
    const size_t most = MostPayload(bytes[at]);
    uint64_t length = 0;
    if (most == 0 || !Cursor(bytes.substr(at + 1)).Number(length, 4) || length > most)
      continue;
    if (ReadAt(bytes, at).taken != Taken::Unsound)
      return at;
  }
  return std::string_view::npos;
}

// Reads on past damage at `damage`, from sound record to sound record, for what the rest of the
// journal tells: how many renames its intents record, how the run ended, whether it was undone.
// None of it is trusted to rename a file.
struct PastDamage {
  uint64_t intents = 0;
  std::optional<JournalEnd> end;
  uint64_t renamed = 0;  // as the end says, when there is one
  bool undone = false;
};

PastDamage ReadPastDamage(std::string_view bytes, size_t damage) {
  PastDamage past;
  size_t at = Resync(bytes, damage + 1);
  if (at == std::string_view::npos) {
    // An undo appends its record at the very end, whatever lies before it.
    constexpr size_t kUndoneRecord = kRecordOverhead + 24;
    if (bytes.size() >= damage + kUndoneRecord) {
      const std::optional<RawRecord> last = RecordAt(bytes, bytes.size() - kUndoneRecord);
      past.undone = last && last->type == kUndone;
    }
    return past;
  }
  while (at < bytes.size()) {
    const ReadAtResult read = ReadAt(bytes, at);
    if (read.taken == Taken::Unsound) {
      at = Resync(bytes, at + 1);
      if (at == std::string_view::npos)
        return past;
      continue;
    }
    if (read.taken == Taken::Intent) {
      ++past.intents;
    } else if (read.taken == Taken::End) {
      past.end = read.end;
      past.renamed = read.renamed;
    } else if (read.taken == Taken::Undone) {
      past.undone = true;
    }
    at += read.size;
  }
  return past;
}

// Parses the bytes of a journal; with `headerOnly`, stops after the first record.
Result<JournalContents> ParseJournal(std::string_view bytes, bool headerOnly) {
  if (bytes.substr(0, kMagic.size()) != kMagic)
    return Fail(kNotAJournal);
  JournalContents contents;
  size_t at = kMagic.size();
  contents.validBytes = at;
  const std::optional<RawRecord> header = RecordAt(bytes, at);
  if (!header || !ReadHeaderRecord(*header, contents)) {
    contents.headerDamaged = true;
    contents.folder.clear();
    if (!headerOnly) {
      const PastDamage past = ReadPastDamage(bytes, at);
      contents.end = past.end.value_or(JournalEnd::CutShort);
      contents.renamed = past.end ? past.renamed : past.intents;
      contents.undone = past.undone;
    }
    return contents;
  }
  at += header->size;
  contents.validBytes = at;
  if (headerOnly)
    return contents;
  bool ended = false;
  while (at < bytes.size()) {
    ReadAtResult read = ReadAt(bytes, at);
    if (read.taken == Taken::Unsound) {
      // A torn tail: nothing sound after it, and no longer than a crash can leave. After the
      // end of the run, whatever comes is none of its renames.
      const bool torn =
          bytes.size() - at <= kTornTailMost && Resync(bytes, at + 1) == std::string_view::npos;
      if (torn || ended) {
        contents.damagedTail = true;
        if (!torn)
          contents.undone = contents.undone || ReadPastDamage(bytes, at).undone;
        break;
      }
      const PastDamage past = ReadPastDamage(bytes, at);
      contents.damagedRecord = contents.entries.size() + 1;
      contents.undone = contents.undone || past.undone;
      if (past.end) {
        contents.end = *past.end;
        ended = true;
      }
      // The damaged record itself named a rename, unless the end says how many there were.
      const uint64_t before = contents.entries.size();
      contents.renamesFromDamage =
          past.end && past.renamed > before ? past.renamed - before : past.intents + 1;
      contents.renamed = before + contents.renamesFromDamage;
      break;
    }
    if (read.taken == Taken::Intent) {
      contents.entries.push_back(std::move(read.entry));
    } else if (read.taken == Taken::End) {
      contents.end = read.end;
      contents.renamed = read.renamed;
      ended = true;
    } else if (read.taken == Taken::Undone) {
      contents.undone = true;
    }
    at += read.size;
    contents.validBytes = at;
  }
  if (!ended) {
    contents.end = JournalEnd::CutShort;
    contents.renamed = contents.entries.size() + contents.renamesFromDamage;
  }
  return contents;
}

Result<JournalContents> ReadJournalHeader(const std::string& path) {
  // The header is the first record: a number, a process id and one folder path.
  const Result<std::string> bytes =
      ReadFilePrefix(path, kMagic.size() + kRecordOverhead + 12 + 4 + 64 * 1024);
  if (!bytes)
    return bytes.failure();
  return ParseJournal(*bytes, true);
}

}  // namespace

std::string AbsoluteFolder(const std::string& folder) {
  if (char* resolved = ::realpath(folder.c_str(), nullptr)) {
    std::string path = resolved;
    std::free(resolved);
    return path;
  }
  if (!folder.empty() && folder[0] == '/')
    return folder;
  return JoinPath(CurrentDirectory(), folder);
}

Result<std::unique_ptr<RenameJournal>> RenameJournal::Begin(const std::string& journalDir,
                                                            const std::string& folder) {
  if (journalDir.empty())
    return Fail("No home folder is known to keep it in.");
  if (Status made = MakeDirectories(journalDir); !made)
    return std::move(made).failure();
  const int64_t started = NowNs();
  int fd = -1;
  std::string path;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    path = JoinPath(journalDir, JournalName(started, attempt));
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST)
      break;
  }
  if (fd < 0)
    return LastSystemFailure();
  ::flock(fd, LOCK_EX);
  std::unique_ptr<RenameJournal> journal(new RenameJournal(fd, path));
  journal->folder_ = JoinPath(folder, "");
  // Every file of the run lies in `folder`, on its device: a file that is a mount point of
  // its own cannot be renamed.
  struct stat folderStat {};
  struct statfs folderFs {};
  if (::stat(folder.empty() ? "." : folder.c_str(), &folderStat) == 0 &&
      ::statfs(folder.empty() ? "." : folder.c_str(), &folderFs) == 0 &&
      ListingInodesAreFileInodes(folderFs)) {
    journal->folderDevice_ = static_cast<uint64_t>(folderStat.st_dev);
    journal->listingIds_ = ListingIds::Unchecked;
  }

  std::string bytes(kMagic);
  const size_t start = StartRecord(bytes, kHeader);
  PutNumber(bytes, static_cast<uint64_t>(started), 8);
  PutNumber(bytes, static_cast<uint64_t>(::getpid()), 4);
  PutBytes(bytes, AbsoluteFolder(folder));
  FinishRecord(bytes, start);
  // The journal's own name must survive a power cut too, or its records are lost with it.
  Status written = WriteAll(fd, bytes);
  if (written && ::fsync(fd) != 0)
    written = LastSystemFailure();
  if (written)
    written = SyncFolder(journalDir);
  if (!written) {
    ::unlink(path.c_str());
    return std::move(written).failure();
  }
  PruneJournals(journalDir, 50, started - int64_t{30} * 24 * 3600 * 1000000000);
  return journal;
}

RenameJournal::~RenameJournal() {
  if (fd_ >= 0)
    ::close(fd_);
}

Status RenameJournal::RecordIntent(const std::string& oldPath, const std::string& newPath) {
  AddIntent(NamePart(oldPath), NamePart(newPath), 0);
  return WriteIntents();
}

void RenameJournal::AddIntent(std::string_view oldName, std::string_view newName, uint64_t inode) {
  uint64_t device = folderDevice_;
  if (inode == 0 || listingIds_ != ListingIds::Trusted) {
    // The file itself is looked at; the first time a listing's number comes with it, that
    // number is checked against the file, so that a file system that numbers its listings
    // otherwise is found out before any record relies on them.
    struct stat st {};
    if (::lstat((folder_ + std::string(oldName)).c_str(), &st) == 0) {
      if (inode != 0 && listingIds_ == ListingIds::Unchecked) {
        listingIds_ = static_cast<uint64_t>(st.st_ino) == inode &&
                              static_cast<uint64_t>(st.st_dev) == folderDevice_
                          ? ListingIds::Trusted
                          : ListingIds::Untrusted;
      }
      device = static_cast<uint64_t>(st.st_dev);
      inode = static_cast<uint64_t>(st.st_ino);
    } else {
      device = 0;
      inode = 0;
    }
  }
  // The record is laid out in place, in the form StartRecord, PutBytes and FinishRecord give
  // it: a run writes one for every file.
  oldName = NamePart(oldName);
  newName = NamePart(newName);
  const size_t payload = 8 + 8 + 4 + oldName.size() + 4 + newName.size();
  const size_t start = record_.size();
  record_.resize(start + kRecordOverhead + payload);
  char* at = record_.data() + start;
  *at++ = kIntent;
  at = PutNumberAt(at, payload, 4);
  at = PutNumberAt(at, device, 8);
  at = PutNumberAt(at, inode, 8);
  at = PutNumberAt(at, oldName.size(), 4);
  at = std::copy(oldName.begin(), oldName.end(), at);
  at = PutNumberAt(at, newName.size(), 4);
  at = std::copy(newName.begin(), newName.end(), at);
  PutNumberAt(at, Crc32(std::string_view(record_).substr(start, 5 + payload)), 4);
}

Status RenameJournal::WriteIntents() {
  // A write that failed may have left part of a record behind, and a record after that part
  // could never be read back: once one write failed, every later one fails with it.
  if (writeFailed_) {
    record_.clear();
    return *writeFailed_;
  }
  // One write for what was put aside, synced: the records are on the disk before the renames,
  // whatever becomes of this process or the machine.
  Status written = WriteAll(fd_, record_);
  if (written && ::fdatasync(fd_) != 0)
    written = LastSystemFailure();
  record_.clear();
  if (!written)
    writeFailed_ = written.failure();
  return written;
}

Status RenameJournal::Finish(JournalEnd end, uint64_t renamed) {
  if (renamed == 0) {
    ::unlink(path_.c_str());
    return Ok();
  }
  record_.clear();
  const size_t start = StartRecord(record_, kEnd);
  PutNumber(record_, static_cast<uint64_t>(end), 1);
  PutNumber(record_, renamed, 8);
  FinishRecord(record_, start);
  Status written = WriteAll(fd_, record_);
  if (written && ::fsync(fd_) != 0)
    written = LastSystemFailure();
  return written;
}

Result<JournalContents> ParseJournalBytes(std::string_view bytes) {
  return ParseJournal(bytes, false);
}

Result<JournalContents> ReadJournal(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return LastSystemFailure();
  const FdCloser closer{fd};
  return ReadJournalFrom(fd);
}

Result<JournalContents> ReadJournalFrom(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    return LastSystemFailure();
  if (!S_ISREG(st.st_mode))
    return Fail(kNotAJournal);
  if (static_cast<uint64_t>(st.st_size) > kMostJournalBytes)
    return Fail("it is larger than any journal a run writes");
  const Result<std::string> bytes = ReadOpenFile(fd, static_cast<size_t>(st.st_size));
  if (!bytes)
    return bytes.failure();
  return ParseJournal(*bytes, false);
}

std::vector<std::string> ListJournals(const std::string& journalDir) {
  std::vector<std::string> paths;
  const auto names = ListDirectoryNames(
      journalDir, [](const std::string& name) { return EndsWith(name, kExtension); });
  if (!names)
    return paths;
  for (auto it = names->rbegin(); it != names->rend(); ++it)
    paths.push_back(JoinPath(journalDir, *it));
  return paths;
}

std::optional<std::string> FindLastJournal(const std::string& journalDir,
                                           const std::string& folder) {
  const std::string absolute = AbsoluteFolder(folder);
  for (const std::string& path : ListJournals(journalDir)) {
    const auto header = ReadJournalHeader(path);
    if (header && !header->headerDamaged && header->folder == absolute)
      return path;
  }
  return std::nullopt;
}

void PruneJournals(const std::string& journalDir, size_t keep, int64_t oldestNs) {
  const std::vector<std::string> paths = ListJournals(journalDir);
  for (size_t k = 0; k < paths.size(); ++k) {
    struct stat st {};
    if (::lstat(paths[k].c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      continue;
    if (k < keep && NanosecondsOf(st.st_mtim) >= oldestNs)
      continue;
    const int fd = ::open(paths[k].c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
      continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(paths[k].c_str());
    ::close(fd);
  }
}

Status MarkJournalUndone(int fd, const JournalContents& contents, uint64_t restored,
                         uint64_t skipped) {
  std::string bytes;
  const size_t start = StartRecord(bytes, kUndone);
  PutNumber(bytes, restored, 8);
  PutNumber(bytes, skipped, 8);
  PutNumber(bytes, static_cast<uint64_t>(NowNs()), 8);
  FinishRecord(bytes, start);
  // A torn tail is cut off first: a record behind it would never be read. Damage before the
  // end is left as it is, and the record goes after everything, where a reader looks for it.
  const bool damaged = contents.headerDamaged || contents.damagedRecord != 0;
  if ((!damaged && ::ftruncate(fd, static_cast<off_t>(contents.validBytes)) != 0) ||
      ::lseek(fd, 0, SEEK_END) < 0)
    return LastSystemFailure();
  Status written = WriteAll(fd, bytes);
  if (written && ::fsync(fd) != 0)
    written = LastSystemFailure();
  return written;
}

}  // namespace orv
