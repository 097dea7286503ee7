#include "core/platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <signal.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "core/platform/Strings.h"

namespace orv {

namespace {

void SetError(std::string* error, int err) {
  if (error != nullptr)
    *error = std::strerror(err);
}

int64_t CreationTime(const struct statx& sx) {
  if ((sx.stx_mask & STATX_BTIME) != 0) {
    return static_cast<int64_t>(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec;
  }
  return static_cast<int64_t>(sx.stx_mtime.tv_sec) * 1000000000 + sx.stx_mtime.tv_nsec;
}

// The reason given for reading something that is neither a file nor a directory.
constexpr const char* kNotRegularFile = "Not a regular file";

int64_t CreationTime(int dirFd, const char* name, struct stat* st) {
  struct statx sx {};
  if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME, &sx) == 0)
    return CreationTime(sx);
  return static_cast<int64_t>(st->st_mtim.tv_sec) * 1000000000 + st->st_mtim.tv_nsec;
}

bool HasNul(const std::string& path) {
  return path.find('\0') != std::string::npos;
}

// Opens the folder `path` (empty: the current one) to read its listing; -1 with `error` set
// when that fails.
int OpenListing(const std::string& path, std::string* error) {
  if (HasNul(path)) {
    SetError(error, EINVAL);
    return -1;
  }
  const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    SetError(error, errno);
  return fd;
}

// Calls `onEntry(entry)` for each record of the `size` bytes of a listing the system put at
// `bytes`, but "." and "..".
template <typename OnEntry>
void ForEachRecord(const char* bytes, size_t size, OnEntry onEntry) {
  for (size_t at = 0; at < size;) {
    const auto* e = reinterpret_cast<const struct dirent64*>(bytes + at);
    at += e->d_reclen;
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
      continue;
    onEntry(e);
  }
}

// Calls `onEntry(dirFd, entry)` for each entry of `path` but "." and "..". False when the
// directory cannot be opened or reading it fails part way, with the system's reason in
// `error`: a short listing is never passed off as the whole. The entries are read in large
// blocks straight from the system.
template <typename OnEntry>
bool ReadDirectory(const std::string& path, std::string* error, OnEntry onEntry) {
  const int fd = OpenListing(path, error);
  if (fd < 0)
    return false;
  const FdCloser closer{fd};
  constexpr size_t kBlock = 64 * 1024;
  const std::unique_ptr<char[]> block(new char[kBlock]);
  for (;;) {
    const ssize_t got = ::getdents64(fd, block.get(), kBlock);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      SetError(error, errno);
    if (got <= 0)
      return got == 0;
    ForEachRecord(block.get(), static_cast<size_t>(got),
                  [&](const struct dirent64* e) { onEntry(fd, e); });
  }
}

// An entry's place in the Windows order: the eight case-folded bytes that follow the prefix
// all names share, most significant first, zero past the end. Different keys decide the
// order alone; equal keys fall back to the full comparison.
struct SortKey {
  uint64_t key;
  size_t index;
};

// `nameAt(k)` is the k-th name.
template <typename NameAt>
std::vector<SortKey> WindowsOrder(size_t count, NameAt nameAt) {
  std::vector<SortKey> keys(count);
  if (count == 0)
    return keys;
  // Names in one folder tend to share a long prefix ("tn_", "IMG_0"); keys taken behind it
  // tell far more names apart.
  const std::string_view first = nameAt(0);
  size_t shared = first.size();
  for (size_t k = 1; k < count; ++k) {
    const std::string_view name = nameAt(k);
    const size_t n = std::min(shared, name.size());
    size_t i = 0;
    while (i < n && (name[i] == first[i] || FoldAscii(name[i]) == FoldAscii(first[i])))
      ++i;
    shared = i;
  }
  for (size_t k = 0; k < count; ++k) {
    const std::string_view name = nameAt(k);
    uint64_t key = 0;
    for (size_t i = 0; i < 8; ++i) {
      const size_t at = shared + i;
      key = (key << 8) | (at < name.size() ? FoldAscii(name[at]) : 0);
    }
    keys[k] = {key, k};
  }
  const auto nameLess = [&nameAt](const SortKey& a, const SortKey& b) {
    return WindowsNameLess(nameAt(a.index), nameAt(b.index));
  };
  // File systems that list a folder in the order its files came, or newest first (tmpfs),
  // often list a folder filled in name order in that order or its reverse: such a listing is
  // kept or turned round as it is.
  const auto before = [&nameLess](const SortKey& a, const SortKey& b) {
    return a.key != b.key ? a.key < b.key : nameLess(a, b);
  };
  size_t rising = 1;
  while (rising < count && before(keys[rising - 1], keys[rising]))
    ++rising;
  if (rising == count)
    return keys;
  if (rising == 1) {
    size_t falling = 1;
    while (falling < count && before(keys[falling], keys[falling - 1]))
      ++falling;
    if (falling == count) {
      std::reverse(keys.begin(), keys.end());
      return keys;
    }
  }
  constexpr size_t kRadixFrom = 256;
  if (count < kRadixFrom) {
    std::sort(keys.begin(), keys.end(), before);
    return keys;
  }
  // Many keys are sorted a byte at a time, least significant first, skipping the bytes every
  // key shares; then only runs of equal keys need the full comparison. One pass counts every
  // byte of every key.
  std::vector<std::array<size_t, 256>> counts(8);
  for (const SortKey& k : keys) {
    for (int b = 0; b < 8; ++b)
      ++counts[b][(k.key >> (8 * b)) & 0xFF];
  }
  std::vector<SortKey> spare;
  for (int b = 0; b < 8; ++b) {
    const int shift = 8 * b;
    std::array<size_t, 256>& starts = counts[b];
    if (starts[(keys[0].key >> shift) & 0xFF] == count)
      continue;
    size_t at = 0;
    for (size_t& c : starts)
      at += std::exchange(c, at);
    spare.resize(count);
    for (const SortKey& k : keys)
      spare[starts[(k.key >> shift) & 0xFF]++] = k;
    keys.swap(spare);
  }
  for (size_t i = 0; i < count;) {
    size_t j = i + 1;
    while (j < count && keys[j].key == keys[i].key)
      ++j;
    if (j - i > 1)
      std::sort(keys.begin() + static_cast<std::ptrdiff_t>(i),
                keys.begin() + static_cast<std::ptrdiff_t>(j), nameLess);
    i = j;
  }
  return keys;
}

// Puts `items[order[k].index]` at place k, in place, cycle by cycle; each finished place is
// marked in `order` by pointing at itself.
template <typename T>
void ApplyOrder(std::vector<T>& items, std::vector<SortKey>& order) {
  for (size_t start = 0; start < order.size(); ++start) {
    if (order[start].index == start)
      continue;
    T held = std::move(items[start]);
    size_t to = start;
    for (;;) {
      const size_t from = order[to].index;
      order[to].index = to;
      if (from == start) {
        items[to] = std::move(held);
        break;
      }
      items[to] = std::move(items[from]);
      to = from;
    }
  }
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

bool PathExists(const std::string& path) {
  return !HasNul(path) && ::access(path.c_str(), F_OK) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return !HasNul(path) && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::vector<std::string>> ListDirectoryNames(
    const std::string& path, const std::function<bool(const std::string&)>& keep) {
  std::vector<std::string> names;
  const bool read = ReadDirectory(path, nullptr, [&](int, const struct dirent64* e) {
    names.emplace_back(e->d_name);
    if (keep && !keep(names.back()))
      names.pop_back();
  });
  if (!read)
    return std::nullopt;
  std::vector<SortKey> order =
      WindowsOrder(names.size(), [&names](size_t k) -> const std::string& { return names[k]; });
  ApplyOrder(names, order);
  return names;
}

namespace {

// Reads the whole listing of the open directory `fd` in one go, so that the system walks the
// directory once: the blocks it filled go to `blocks`, the bytes of each to `filled`, and the
// number of entries read to `records` when given. False (errno set) when reading fails.
bool ReadListingBlocks(int fd, std::vector<std::unique_ptr<char[]>>& blocks,
                       std::vector<size_t>& filled, size_t* records = nullptr) {
  constexpr size_t kBlock = 64 * 1024;
  std::unique_ptr<char[]> block;
  for (;;) {
    if (!block)
      block = std::make_unique_for_overwrite<char[]>(kBlock);
    const ssize_t got = ::getdents64(fd, block.get(), kBlock);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return false;
    if (got == 0)
      return true;
    if (records != nullptr) {
      for (ssize_t at = 0; at < got; ++*records)
        at += reinterpret_cast<const struct dirent64*>(block.get() + at)->d_reclen;
    }
    filled.push_back(static_cast<size_t>(got));
    blocks.push_back(std::move(block));
  }
}

}  // namespace

std::optional<DirectoryNames> ListDirectoryNameViews(
    const std::string& path, const std::function<bool(std::string_view)>& keep) {
  const int fd = OpenListing(path, nullptr);
  if (fd < 0)
    return std::nullopt;
  const FdCloser closer{fd};
  // The whole listing is read before a name is looked at; the names then stay in the blocks
  // the system filled.
  DirectoryNames listing;
  std::vector<size_t> filled;
  if (!ReadListingBlocks(fd, listing.blocks, filled))
    return std::nullopt;
  std::vector<std::string_view> unsorted;
  for (size_t b = 0; b < filled.size(); ++b) {
    ForEachRecord(listing.blocks[b].get(), filled[b], [&](const struct dirent64* e) {
      const std::string_view name(e->d_name);
      if (!keep || keep(name))
        unsorted.push_back(name);
    });
  }
  const std::vector<SortKey> order =
      WindowsOrder(unsorted.size(), [&unsorted](size_t k) { return unsorted[k]; });
  listing.names.reserve(order.size());
  for (const SortKey& k : order)
    listing.names.push_back(unsorted[k.index]);
  return listing;
}

std::optional<DirectoryListing> ListDirectoryEntries(const std::string& path, bool withDetails,
                                                     std::string* error) {
  const int fd = OpenListing(path, error);
  if (fd < 0)
    return std::nullopt;
  const FdCloser closer{fd};
  // The whole listing is read first: the entries are then counted once and their room taken
  // in one go, and the names stay where the system put them.
  DirectoryListing listing;
  std::vector<size_t> filled;
  size_t records = 0;
  if (!ReadListingBlocks(fd, listing.blocks, filled, &records)) {
    SetError(error, errno);
    return std::nullopt;
  }
  listing.entries.reserve(records);
  const auto addEntry = [&](const struct dirent64* e) {
    const char* n = e->d_name;
    DirectoryEntryView& entry = listing.entries.emplace_back();
    entry.name = std::string_view(n);
    entry.inode = static_cast<uint64_t>(e->d_ino);
    const bool typeKnown = e->d_type != DT_UNKNOWN && e->d_type != DT_LNK;
    if (typeKnown) {
      entry.isDirectory = e->d_type == DT_DIR;
      if (!withDetails)
        return;
      // Not a link: one call gives the size and the times.
      struct statx sx {};
      if (statx(fd, n, AT_SYMLINK_NOFOLLOW, STATX_SIZE | STATX_BTIME | STATX_MTIME, &sx) == 0) {
        entry.size = static_cast<uint64_t>(sx.stx_size);
        entry.createdTime = CreationTime(sx);
        return;
      }
    }
    struct stat st {};
    // Links count as what they point at, as Windows shortcuts to folders are not followed
    // but symbolic links are resolved by the file system there too.
    if (::fstatat(fd, n, &st, 0) == 0 || ::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      entry.isDirectory = S_ISDIR(st.st_mode);
      entry.size = static_cast<uint64_t>(st.st_size);
      if (withDetails)
        entry.createdTime = CreationTime(fd, n, &st);
    }
  };
  for (size_t b = 0; b < filled.size(); ++b)
    ForEachRecord(listing.blocks[b].get(), filled[b], addEntry);
  std::vector<SortKey> order = WindowsOrder(
      listing.entries.size(), [&listing](size_t k) { return listing.entries[k].name; });
  ApplyOrder(listing.entries, order);
  return listing;
}

std::optional<std::vector<DirectoryEntry>> ListDirectory(const std::string& path, bool withDetails,
                                                         std::string* error) {
  const auto listing = ListDirectoryEntries(path, withDetails, error);
  if (!listing)
    return std::nullopt;
  std::vector<DirectoryEntry> entries(listing->entries.size());
  for (size_t k = 0; k < entries.size(); ++k) {
    const DirectoryEntryView& view = listing->entries[k];
    DirectoryEntry& entry = entries[k];
    entry.name = view.name;
    entry.inode = view.inode;
    entry.isDirectory = view.isDirectory;
    entry.size = view.size;
    entry.createdTime = view.createdTime;
  }
  return entries;
}

FdCloser::~FdCloser() {
  if (fd >= 0)
    ::close(fd);
}

bool RenameNoReplace(const std::string& from, const std::string& to, std::string* error) {
  return RenameNoReplaceAt(AT_FDCWD, from.c_str(), to.c_str(), error);
}

bool RenameNoReplaceAt(int dirFd, const char* from, const char* to, std::string* error) {
  if (::renameat2(dirFd, from, dirFd, to, RENAME_NOREPLACE) == 0) {
    return true;
  }
  const int err = errno;
  if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP) {
    SetError(error, err);
    return false;
  }
  // The file system refuses the flag: a hard link fails when the target exists, so it cannot
  // replace anything either.
  if (::linkat(dirFd, from, dirFd, to, 0) != 0) {
    SetError(error, errno);
    return false;
  }
  if (::unlinkat(dirFd, from, 0) != 0) {
    const int unlinkErr = errno;
    ::unlinkat(dirFd, to, 0);
    SetError(error, unlinkErr);
    return false;
  }
  return true;
}

namespace {

std::string DirOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string InDir(const std::string& dir, const std::string& name) {
  return (dir == "/" ? "" : dir) + "/" + name;
}

// Where a write to `path` lands: the file at the end of the chain of symbolic links that
// starts at `path` (the kernel resolves links in the directories on the way). `exists` tells
// whether that file exists; `st` is its status then. False with `err` set when the chain loops
// or a step cannot be read, and for a directory.
bool ResolveWriteTarget(const std::string& path, std::string& target, bool& exists, struct stat& st,
                        int& err) {
  // The kernel's own limit on the links it follows in one path.
  constexpr int kMaxLinks = 40;
  target = path;
  for (int hops = 0;; ++hops) {
    if (::lstat(target.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        err = errno;
        return false;
      }
      exists = false;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      if (S_ISDIR(st.st_mode)) {
        err = EISDIR;
        return false;
      }
      return true;
    }
    if (hops == kMaxLinks) {
      err = ELOOP;
      return false;
    }
    std::string link(static_cast<size_t>(st.st_size) + 1, '\0');
    for (;;) {
      const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
      if (n < 0) {
        err = errno;
        return false;
      }
      if (static_cast<size_t>(n) < link.size()) {
        link.resize(static_cast<size_t>(n));
        break;
      }
      link.resize(link.size() * 2);
    }
    target = !link.empty() && link[0] == '/' ? link : InDir(DirOf(target), link);
  }
}

// Holds back every signal that can be held back while a save has a second name in the
// directory, so that an interrupt or a termination request lands before or after it.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    held_ = ::pthread_sigmask(SIG_BLOCK, &all, &previous_) == 0;
  }
  ~SignalsHeld() {
    if (held_)
      ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_{};
  bool held_ = false;
};

// A temporary name in `dir`: short, so that it fits wherever the saved name fits.
std::string TemporaryName(const std::string& dir, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t x = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
               (static_cast<uint64_t>(::getpid()) << 40) ^ (counter++ * 0x9E3779B97F4A7C15u) ^
               attempt;
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = ".orv-";
  for (int i = 0; i < 8; ++i) {
    x = x * 6364136223846793005u + 1442695040888963407u;
    name += kLetters[(x >> 33) % 36];
  }
  return InDir(dir, name);
}

// Gives the nameless file open as `fd` the name `path`; never replaces a file (EEXIST).
bool LinkUnnamedFile(int fd, const std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Links the complete nameless file under a temporary name and renames that over `target`.
bool ReplaceWithUnnamedFile(int fd, const std::string& dir, const std::string& target, int& err) {
  const SignalsHeld held;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = TemporaryName(dir, attempt);
    if (!LinkUnnamedFile(fd, temp)) {
      if (errno == EEXIST)
        continue;
      err = errno;
      return false;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
      err = errno;
      ::unlink(temp.c_str());
      return false;
    }
    return true;
  }
  err = EEXIST;
  return false;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Where the file system has no nameless files: a named temporary file, removed again on
// every failure.
bool SaveThroughNamedTemporary(const std::string& dir, const std::string& target, bool exists,
                               mode_t oldMode, std::string_view bytes, int& err) {
  const SignalsHeld held;
  std::string temp = InDir(dir, ".orv-XXXXXX");
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    err = errno;
    return false;
  }
  bool ok = WriteAll(fd, bytes) && ::fchmod(fd, exists ? oldMode : NewFileMode()) == 0 &&
            ::fsync(fd) == 0;
  if (!ok)
    err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok)
    ::unlink(temp.c_str());
  return ok;
}

}  // namespace

bool SaveFileSafely(const std::string& requested, std::string_view bytes, std::string* error) {
  if (HasNul(requested)) {
    SetError(error, EINVAL);
    return false;
  }
  std::string target;
  bool exists = false;
  struct stat old {};
  int err = 0;
  if (!ResolveWriteTarget(requested, target, exists, old, err)) {
    SetError(error, err);
    return false;
  }
  const std::string dir = DirOf(target);
  const mode_t oldMode = old.st_mode & 07777;
  // The new file has no name until every byte is on the disk: a save killed while it writes
  // leaves nothing behind. The mode given here passes through the umask as for any new file.
  // Such a file is given its name through /proc; without /proc (a bare chroot) a named
  // temporary file does the work.
  const int fd = PathExists("/proc/self/fd")
                     ? ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666)
                     : (errno = EOPNOTSUPP, -1);
  if (fd < 0) {
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      SetError(error, errno);
      return false;
    }
    if (!SaveThroughNamedTemporary(dir, target, exists, oldMode, bytes, err)) {
      SetError(error, err);
      return false;
    }
    return true;
  }
  const FdCloser closer{fd};
  if (!WriteAll(fd, bytes) || (exists && ::fchmod(fd, oldMode) != 0) || ::fsync(fd) != 0) {
    SetError(error, errno);
    return false;
  }
  // A new name is linked in directly and at once; an existing file is replaced by a rename
  // (a link never replaces), for which the file needs a name of its own for a moment.
  if (!exists) {
    if (LinkUnnamedFile(fd, target))
      return true;
    if (errno != EEXIST) {
      SetError(error, errno);
      return false;
    }
  }
  if (!ReplaceWithUnnamedFile(fd, dir, target, err)) {
    SetError(error, err);
    return false;
  }
  return true;
}

namespace {

// Writes `pieceCount` pieces to `fd` with as few calls as the system allows; the system's error
// number when not every byte reached the file, else 0.
int WritePieces(int fd, const std::string_view* pieces, size_t pieceCount) {
  bool written = true;
  int err = 0;
  // A page has a few pieces: they go in calls of up to kBatch (the system takes at most
  // IOV_MAX), and a call may write fewer bytes than asked.
  constexpr size_t kBatch = 64;
  static_assert(kBatch <= IOV_MAX);
  struct iovec iov[kBatch];
  size_t next = 0;
  size_t offset = 0;  // bytes of pieces[next] already written
  while (written && next < pieceCount) {
    int count = 0;
    for (size_t k = next; k < pieceCount && count < static_cast<int>(kBatch); ++k) {
      const size_t skip = k == next ? offset : 0;
      if (pieces[k].size() > skip) {
        iov[count++] = {const_cast<char*>(pieces[k].data()) + skip, pieces[k].size() - skip};
      }
    }
    if (count == 0)
      break;
    const ssize_t n = ::writev(fd, iov, count);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      written = false;
      err = n < 0 ? errno : EIO;
      break;
    }
    // Step past what was written.
    auto left = static_cast<size_t>(n);
    while (next < pieceCount && left >= pieces[next].size() - offset) {
      left -= pieces[next].size() - offset;
      offset = 0;
      ++next;
    }
    offset += left;
  }
  return written ? 0 : err;
}

// The same, and closes `fd`.
int WritePiecesAndClose(int fd, const std::string_view* pieces, size_t pieceCount) {
  int err = WritePieces(fd, pieces, pieceCount);
  if (::close(fd) != 0 && err == 0)
    err = errno;
  return err;
}

// Opens `path` for writing with `flags` besides, creating it when missing; -1 with `error` set
// when that fails.
int OpenToWrite(const std::string& path, int flags, std::string* error) {
  const int fd = HasNul(path) ? (errno = EINVAL, -1)
                              : ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
  if (fd < 0)
    SetError(error, errno);
  return fd;
}

// Creates or empties `path` and writes `pieceCount` pieces into it; the two forms of
// WriteWholeFile below.
bool WritePiecesToFile(const std::string& path, const std::string_view* pieces, size_t pieceCount,
                       bool* writeFailed, std::string* error) {
  if (writeFailed != nullptr)
    *writeFailed = false;
  const int fd = OpenToWrite(path, O_TRUNC, error);
  if (fd < 0)
    return false;
  if (const int err = WritePiecesAndClose(fd, pieces, pieceCount); err != 0) {
    SetError(error, err);
    if (writeFailed != nullptr)
      *writeFailed = true;
  }
  return true;
}

}  // namespace

Result<int> OpenFileForWriting(const std::string& path) {
  const int fd = OpenToWrite(path, 0, nullptr);
  if (fd < 0)
    return LastSystemFailure();
  return fd;
}

Status ReplaceContentAndClose(int fd, const std::vector<std::string_view>& pieces) {
  size_t size = 0;
  for (const std::string_view piece : pieces)
    size += piece.size();
  // The new bytes go over the old ones, and only what is left of a longer old file is dropped:
  // the file keeps the memory or blocks it has instead of giving them up and taking new ones.
  // A device or a FIFO has no length to set (EINVAL): it takes the bytes as they come.
  int err = WritePieces(fd, pieces.data(), pieces.size());
  if (err == 0 && ::ftruncate(fd, static_cast<off_t>(size)) != 0 && errno != EINVAL)
    err = errno;
  if (::close(fd) != 0 && err == 0)
    err = errno;
  if (err != 0)
    return SystemFailure(err);
  return Ok();
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, bool* writeFailed,
                    std::string* error) {
  return WritePiecesToFile(path, &bytes, 1, writeFailed, error);
}

bool WriteWholeFile(const std::string& path, const std::vector<std::string_view>& pieces,
                    bool* writeFailed, std::string* error) {
  return WritePiecesToFile(path, pieces.data(), pieces.size(), writeFailed, error);
}

bool ReadFileInPieces(const std::string& path, const std::function<void(std::string_view)>& piece,
                      const std::function<void(uint64_t)>& size) {
  if (HasNul(path))
    return false;
  // Regular files only, as for ReadFilePrefix.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return false;
  const FdCloser closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    return false;
  if (size)
    size(static_cast<uint64_t>(st.st_size));
  constexpr size_t kBlock = 256 * 1024;
  const std::unique_ptr<char[]> block(new char[kBlock]);
  for (;;) {
    const ssize_t n = ::read(fd, block.get(), kBlock);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return n == 0;
    piece(std::string_view(block.get(), static_cast<size_t>(n)));
  }
}

std::optional<std::string> ReadFilePrefix(const std::string& path, size_t limit,
                                          std::string* error) {
  if (HasNul(path)) {
    SetError(error, EINVAL);
    return std::nullopt;
  }
  // Only regular files are read: a FIFO would block ORV and a device such as /dev/zero would
  // never end. O_NONBLOCK keeps the open itself from waiting on a FIFO.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    SetError(error, errno);
    return std::nullopt;
  }
  const FdCloser closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    SetError(error, errno);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    if (error != nullptr)
      *error = S_ISDIR(st.st_mode) ? SystemReason(EISDIR) : std::string(kNotRegularFile);
    return std::nullopt;
  }
  std::string out;
  char buf[65536];
  while (out.size() < limit) {
    const size_t want = std::min(sizeof buf, limit - out.size());
    const ssize_t n = ::read(fd, buf, want);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      SetError(error, errno);
      return std::nullopt;
    }
    if (n == 0)
      break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error) {
  return ReadFilePrefix(path, static_cast<size_t>(-1), error);
}

std::string SystemReason(int err) {
  return std::strerror(err);
}

std::string WithSystemReason(const std::string& text, const std::string& path,
                             const std::string& reason) {
  return reason.empty() ? text : text + "\n" + path + ": " + reason;
}

std::string CurrentDirectory() {
  std::string buf(4096, '\0');
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE)
      return ".";
    buf.resize(buf.size() * 2);
  }
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

bool MakeDirectories(const std::string& path, unsigned mode) {
  if (path.empty() || HasNul(path))
    return false;
  if (IsDirectory(path))
    return true;
  // The parent first: everything before the last name, trailing slashes aside.
  const size_t end = path.find_last_not_of('/');
  const size_t slash = end == std::string::npos ? std::string::npos : path.rfind('/', end);
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash), mode))
    return false;
  if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0) {
    const std::string parent = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    if (const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
    return true;
  }
  // Another process may make it at the same moment: what counts is that it is there.
  if (errno == EEXIST && !IsDirectory(path)) {
    errno = ENOTDIR;
    return false;
  }
  return errno == EEXIST;
}

std::string UserDirectory(const char* variable, const std::string& underHome) {
  if (const char* set = std::getenv(variable); set != nullptr && set[0] == '/')
    return set;
  std::string home;
  if (const char* env = std::getenv("HOME"); env != nullptr && env[0] != '\0') {
    home = env;
  } else {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
      home = found->pw_dir;
    }
  }
  return home.empty() ? std::string() : home + "/" + underHome;
}

}  // namespace orv
