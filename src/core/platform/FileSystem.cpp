#include "core/platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace orv {

bool HoldsNul(const std::string& path) {
  return path.find('\0') != std::string::npos;
}

bool PathExists(const std::string& path) {
  return !HoldsNul(path) && ::access(path.c_str(), F_OK) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return !HoldsNul(path) && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void FdCloser::Reset(int descriptor) {
  if (fd >= 0)
    ::close(fd);
  fd = descriptor;
}

Status RenameNoReplace(const std::string& from, const std::string& to) {
  return RenameNoReplaceAt(AT_FDCWD, from.c_str(), to.c_str());
}

Status RenameNoReplaceAt(int dirFd, const char* from, const char* to) {
  if (::renameat2(dirFd, from, dirFd, to, RENAME_NOREPLACE) == 0)
    return Ok();
  const int err = errno;
  if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP)
    return SystemFailure(err);
  // The file system refuses the flag: a hard link fails when the target exists, so it cannot
  // replace anything either.
  if (::linkat(dirFd, from, dirFd, to, 0) != 0)
    return LastSystemFailure();
  if (::unlinkat(dirFd, from, 0) != 0) {
    const int unlinkErr = errno;
    ::unlinkat(dirFd, to, 0);
    return SystemFailure(unlinkErr);
  }
  return Ok();
}

Status SyncFolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return LastSystemFailure();
  const FdCloser closer{fd};
  if (::fsync(fd) != 0)
    return LastSystemFailure();
  return Ok();
}

Status MakeDirectories(const std::string& path, unsigned mode) {
  if (path.empty())
    return SystemFailure(ENOENT);
  if (HoldsNul(path))
    return SystemFailure(EINVAL);
  if (IsDirectory(path))
    return Ok();
  // The parent first: everything before the last name, trailing slashes aside.
  const size_t end = path.find_last_not_of('/');
  const size_t slash = end == std::string::npos ? std::string::npos : path.rfind('/', end);
  if (slash != std::string::npos && slash > 0) {
    if (Status parent = MakeDirectories(path.substr(0, slash), mode); !parent)
      return parent;
  }
  if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0) {
    // A folder that cannot be synced is there all the same: the next file made in it is what
    // the caller is after.
    (void)SyncFolder(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash));
    return Ok();
  }
  // Another process may make it at the same moment: what counts is that it is there.
  if (errno != EEXIST)
    return LastSystemFailure();
  if (!IsDirectory(path)) {
    errno = ENOTDIR;
    return SystemFailure(ENOTDIR);
  }
  return Ok();
}

int64_t NanosecondsOf(const struct timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

int64_t NowNs() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return NanosecondsOf(now);
}

int64_t NanosecondsOf(const struct statx_timestamp& time) {
  return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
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

std::string SystemReason(int err) {
  return std::strerror(err);
}

std::string WithSystemReason(const std::string& text, const std::string& path,
                             const std::string& reason) {
  return reason.empty() ? text : text + "\n" + path + ": " + reason;
}

}  // namespace orv
