#include "core/platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/platform/Strings.h"

namespace orv {

namespace {

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

void SetError(std::string* error, int err) {
  if (error != nullptr) *error = std::strerror(err);
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

int64_t CreationTime(int dirFd, const char* name, struct stat* st) {
  struct statx sx {};
  if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME, &sx) == 0) {
    if ((sx.stx_mask & STATX_BTIME) != 0) {
      return static_cast<int64_t>(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec;
    }
    return static_cast<int64_t>(sx.stx_mtime.tv_sec) * 1000000000 + sx.stx_mtime.tv_nsec;
  }
  return static_cast<int64_t>(st->st_mtim.tv_sec) * 1000000000 + st->st_mtim.tv_nsec;
}

}  // namespace

bool PathExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::vector<DirectoryEntry>> ListDirectory(const std::string& path,
                                                         bool withDetails) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(path.empty() ? "." : path.c_str()));
  if (!dir) return std::nullopt;
  const int fd = ::dirfd(dir.get());
  std::vector<DirectoryEntry> entries;
  errno = 0;
  while (struct dirent* e = ::readdir(dir.get())) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    DirectoryEntry entry;
    entry.name = e->d_name;
    const bool needStat = withDetails || e->d_type == DT_UNKNOWN || e->d_type == DT_LNK;
    if (needStat) {
      struct stat st {};
      // Links count as what they point at, as Windows shortcuts to folders are not followed
      // but symbolic links are resolved by the file system there too.
      if (::fstatat(fd, e->d_name, &st, 0) == 0 ||
          ::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        entry.isDirectory = S_ISDIR(st.st_mode);
        entry.size = static_cast<uint64_t>(st.st_size);
        if (withDetails) entry.createdTime = CreationTime(fd, e->d_name, &st);
      }
    } else {
      entry.isDirectory = e->d_type == DT_DIR;
    }
    entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
    return WindowsNameLess(a.name, b.name);
  });
  return entries;
}

bool RenameNoReplace(const std::string& from, const std::string& to, std::string* error) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  const int err = errno;
  if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP) {
    SetError(error, err);
    return false;
  }
  // The file system refuses the flag: a hard link fails when the target exists, so it cannot
  // replace anything either.
  if (::link(from.c_str(), to.c_str()) != 0) {
    SetError(error, errno);
    return false;
  }
  if (::unlink(from.c_str()) != 0) {
    const int unlinkErr = errno;
    ::unlink(to.c_str());
    SetError(error, unlinkErr);
    return false;
  }
  return true;
}

bool SaveFileSafely(const std::string& path, std::string_view bytes, std::string* error) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = (dir == "/" ? "" : dir) + "/." + base + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    SetError(error, errno);
    return false;
  }
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int err = ok ? 0 : errno;
  // Keep the permissions an existing file had; a new file gets the usual 0666 less the umask.
  struct stat old {};
  if (ok) {
    mode_t mode;
    if (::stat(path.c_str(), &old) == 0) {
      mode = old.st_mode & 07777;
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    SetError(error, err);
  }
  return ok;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, bool* writeFailed) {
  if (writeFailed != nullptr) *writeFailed = false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, bytes);
  const bool closed = ::close(fd) == 0;
  if ((!written || !closed) && writeFailed != nullptr) *writeFailed = true;
  return true;
}

std::optional<std::string> ReadFilePrefix(const std::string& path, size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string out;
  char buf[65536];
  while (out.size() < limit) {
    const size_t want = std::min(sizeof buf, limit - out.size());
    const ssize_t n = ::read(fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  return ReadFilePrefix(path, static_cast<size_t>(-1));
}

std::string CurrentDirectory() {
  std::string buf(4096, '\0');
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    buf.resize(buf.size() * 2);
  }
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

}  // namespace orv
