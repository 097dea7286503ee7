#include "core/platform/SafeSave.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <optional>

#include "core/platform/DirectoryListing.h"
#include "core/platform/FileContent.h"
#include "core/platform/FileSystem.h"
#include "core/platform/Paths.h"

namespace orv {

namespace {

// Where a write to `path` lands: the file at the end of the chain of symbolic links that
// starts at `path` (the kernel resolves links in the directories on the way). `exists` tells
// whether that file exists; `st` is its status then. Fails when the chain loops or a step
// cannot be read, and for a directory.
Result<std::string> ResolveWriteTarget(const std::string& path, bool& exists, struct stat& st) {
  // The kernel's own limit on the links it follows in one path.
  constexpr int kMaxLinks = 40;
  std::string target = path;
  for (int hops = 0;; ++hops) {
    if (::lstat(target.c_str(), &st) != 0) {
      if (errno != ENOENT)
        return LastSystemFailure();
      exists = false;
      return target;
    }
    if (!S_ISLNK(st.st_mode)) {
      if (S_ISDIR(st.st_mode))
        return SystemFailure(EISDIR);
      exists = true;
      return target;
    }
    if (hops == kMaxLinks)
      return SystemFailure(ELOOP);
    std::string link(static_cast<size_t>(st.st_size) + 1, '\0');
    for (;;) {
      const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
      if (n < 0)
        return LastSystemFailure();
      if (static_cast<size_t>(n) < link.size()) {
        link.resize(static_cast<size_t>(n));
        break;
      }
      link.resize(link.size() * 2);
    }
    target = !link.empty() && link[0] == '/' ? link : JoinPath(DirectoryOf(target), link);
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

constexpr std::string_view kTemporaryStart = ".orv-";
constexpr size_t kTemporaryLetters = 8;
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";

// A temporary name in `dir`: short, so that it fits wherever the saved name fits, and naming
// the process that made it (".orv-PID-xxxxxxxx"), so that one a killed save left is told from
// one a running save holds.
std::string TemporaryName(const std::string& dir, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t x = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
               (static_cast<uint64_t>(::getpid()) << 40) ^ (counter++ * 0x9E3779B97F4A7C15u) ^
               attempt;
  std::string name = std::string(kTemporaryStart) + std::to_string(::getpid()) + "-";
  for (size_t i = 0; i < kTemporaryLetters; ++i) {
    x = x * 6364136223846793005u + 1442695040888963407u;
    name += kLetters[(x >> 33) % kLetters.size()];
  }
  return JoinPath(dir, name);
}

// The attempts at a free temporary name before a save gives up.
constexpr unsigned kNameAttempts = 100;

// Gives the nameless file open as `fd` the name `path`; never replaces a file (EEXIST).
bool LinkUnnamedFile(int fd, const std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Links the complete nameless file under a temporary name and renames that over `target`.
Status ReplaceWithUnnamedFile(int fd, const std::string& dir, const std::string& target) {
  const SignalsHeld held;
  for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string temp = TemporaryName(dir, attempt);
    if (!LinkUnnamedFile(fd, temp)) {
      if (errno == EEXIST)
        continue;
      return LastSystemFailure();
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
      const Failure failed = LastSystemFailure();
      ::unlink(temp.c_str());
      return failed;
    }
    return Ok();
  }
  return SystemFailure(EEXIST);
}

// Where the file system has no nameless files: a named temporary file, removed again on
// every failure. It is made as any new file is, so that it gets the mode a new file gets.
Status SaveThroughNamedTemporary(const std::string& dir, const std::string& target, bool exists,
                                 mode_t oldMode, std::string_view bytes, bool sync) {
  const SignalsHeld held;
  std::string temp;
  int fd = -1;
  for (unsigned attempt = 0; fd < 0 && attempt < kNameAttempts; ++attempt) {
    temp = TemporaryName(dir, attempt);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST)
      return LastSystemFailure();
  }
  if (fd < 0)
    return SystemFailure(EEXIST);
  Status written = WriteAll(fd, bytes);
  if (written && ((exists && ::fchmod(fd, oldMode) != 0) || (sync && ::fsync(fd) != 0)))
    written = LastSystemFailure();
  if (::close(fd) != 0 && written)
    written = LastSystemFailure();
  if (written && ::rename(temp.c_str(), target.c_str()) != 0)
    written = LastSystemFailure();
  if (!written)
    ::unlink(temp.c_str());
  return written;
}

// What a temporary file's name says of the process that made it.
enum class Owner { None, Named, NotTemporary };

bool AreTemporaryLetters(std::string_view text) {
  return text.size() == kTemporaryLetters && text.find_first_not_of(kLetters) == text.npos;
}

// Whether `name` is a save's temporary (".orv-PID-xxxxxxxx" or ".orv-xxxxxxxx"), and its
// process in `pid`.
Owner SaveTemporaryOwner(std::string_view name, pid_t& pid) {
  if (!name.starts_with(kTemporaryStart))
    return Owner::NotTemporary;
  const std::string_view rest = name.substr(kTemporaryStart.size());
  if (AreTemporaryLetters(rest))
    return Owner::None;
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == rest.npos || !AreTemporaryLetters(rest.substr(dash + 1)) ||
      rest.substr(0, dash).find_first_not_of("0123456789") != std::string_view::npos) {
    return Owner::NotTemporary;
  }
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + dash, pid);
  return error == std::errc() && end == rest.data() + dash && pid > 0 ? Owner::Named
                                                                      : Owner::NotTemporary;
}

// Whether `name` is ".NAME.XXXXXX" (the letters of mkstemp) for a NAME that `savedName` takes.
bool IsEarlierTemporary(std::string_view name,
                        const std::function<bool(std::string_view)>& savedName) {
  constexpr size_t kSuffix = 6;
  if (!savedName || name.size() < 1 + 1 + 1 + kSuffix || name[0] != '.' ||
      name[name.size() - kSuffix - 1] != '.') {
    return false;
  }
  const std::string_view suffix = name.substr(name.size() - kSuffix);
  for (const char c : suffix) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
      return false;
  }
  return savedName(name.substr(1, name.size() - kSuffix - 2));
}

// When the process `pid` started, in nanoseconds since the Unix epoch, to the second below;
// nothing when the system does not say.
std::optional<int64_t> ProcessStartNs(pid_t pid) {
  const Result<std::string> stat = ReadFilePrefix("/proc/" + std::to_string(pid) + "/stat", 4096);
  const Result<std::string> system = ReadFilePrefix("/proc/stat", 1 << 20);
  const long ticks = ::sysconf(_SC_CLK_TCK);
  if (!stat || !system || ticks <= 0)
    return std::nullopt;
  // The command name, in parentheses, may hold anything; the start is the 20th field after it.
  size_t at = stat->rfind(')');
  for (int field = 0; at != std::string::npos && field < 20; ++field)
    at = stat->find(' ', at + 1);
  const size_t boot = system->find("\nbtime ");
  if (at == std::string::npos || boot == std::string::npos)
    return std::nullopt;
  int64_t sinceBoot = 0, bootSeconds = 0;
  const char* const statEnd = stat->data() + stat->size();
  const char* const systemEnd = system->data() + system->size();
  if (std::from_chars(stat->data() + at + 1, statEnd, sinceBoot).ec != std::errc() ||
      std::from_chars(system->data() + boot + 7, systemEnd, bootSeconds).ec != std::errc()) {
    return std::nullopt;
  }
  // The boot time is given in whole seconds, rounded either way: a second is taken off.
  return (bootSeconds - 1 + sinceBoot / ticks) * int64_t{1000000000};
}

// Whether the temporary `name`, last changed at `modifiedNs`, was left by a save that will
// never finish.
bool IsStale(std::string_view name, int64_t modifiedNs, int64_t startedNs,
             const std::function<bool(std::string_view)>& savedName) {
  pid_t pid = 0;
  switch (SaveTemporaryOwner(name, pid)) {
    case Owner::Named: {
      if (::kill(pid, 0) != 0 && errno == ESRCH)
        return true;
      // The number is taken again: by a process that started after the file was last changed.
      const std::optional<int64_t> started = ProcessStartNs(pid);
      return started && modifiedNs < *started;
    }
    case Owner::None:
      return modifiedNs < startedNs;
    case Owner::NotTemporary:
      return IsEarlierTemporary(name, savedName) && modifiedNs < startedNs;
  }
  return false;
}

}  // namespace

Status SaveFileSafely(const std::string& requested, std::string_view bytes,
                      const SaveOptions& options) {
  if (HoldsNul(requested))
    return SystemFailure(EINVAL);
  bool exists = false;
  struct stat old {};
  const Result<std::string> resolved = ResolveWriteTarget(requested, exists, old);
  if (!resolved)
    return resolved.failure();
  const std::string& target = *resolved;
  const std::string dir = DirectoryOf(target);
  const mode_t oldMode = old.st_mode & 07777;
  // The new file has no name until every byte is written: a save killed while it writes
  // leaves nothing behind. The mode given here passes through the umask as for any new file.
  // Such a file is given its name through /proc; without /proc (a bare chroot) a named
  // temporary file does the work.
  const int fd = PathExists("/proc/self/fd")
                     ? ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666)
                     : (errno = EOPNOTSUPP, -1);
  if (fd < 0) {
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
      return LastSystemFailure();
    return SaveThroughNamedTemporary(dir, target, exists, oldMode, bytes, options.sync);
  }
  const FdCloser closer{fd};
  if (Status written = WriteAll(fd, bytes); !written)
    return written;
  if ((exists && ::fchmod(fd, oldMode) != 0) || (options.sync && ::fsync(fd) != 0))
    return LastSystemFailure();
  // A new name is linked in directly and at once; an existing file is replaced by a rename
  // (a link never replaces), for which the file needs a name of its own for a moment.
  if (!exists) {
    if (LinkUnnamedFile(fd, target))
      return Ok();
    if (errno != EEXIST)
      return LastSystemFailure();
  }
  return ReplaceWithUnnamedFile(fd, dir, target);
}

Result<size_t> RemoveStaleTemporaries(const std::string& dir, int64_t startedNs,
                                      const std::function<bool(std::string_view)>& savedName) {
  const Result<std::vector<std::string>> names =
      ListDirectoryNames(dir, [&](const std::string& name) {
        pid_t pid = 0;
        return SaveTemporaryOwner(name, pid) != Owner::NotTemporary ||
               IsEarlierTemporary(name, savedName);
      });
  if (!names)
    return names.failure();
  size_t removed = 0;
  for (const std::string& name : *names) {
    const std::string path = JoinPath(dir, name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        IsStale(name, NanosecondsOf(st.st_mtim), startedNs, savedName) &&
        ::unlink(path.c_str()) == 0) {
      ++removed;
    }
  }
  return removed;
}

}  // namespace orv
