#include "core/platform/FileContent.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>

#include "core/platform/FileSystem.h"

namespace orv {

namespace {

// The reason given for reading something that is neither a file nor a directory.
constexpr const char* kNotRegularFile = "Not a regular file";

// Opens `path` for reading if it is a regular file: a FIFO would block ORV and a device such
// as /dev/zero would never end. O_NONBLOCK keeps the open itself from waiting on a FIFO.
// `size` receives the file's size.
Result<int> OpenRegularFile(const std::string& path, uint64_t& size) {
  if (HoldsNul(path))
    return SystemFailure(EINVAL);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return LastSystemFailure();
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const Failure failed = LastSystemFailure();
    ::close(fd);
    return failed;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return S_ISDIR(st.st_mode) ? SystemFailure(EISDIR) : Fail(kNotRegularFile);
  }
  size = static_cast<uint64_t>(st.st_size);
  return fd;
}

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

// Closes `fd` after `err`, the outcome of what was done with it.
Status CloseAfter(int fd, int err) {
  if (::close(fd) != 0 && err == 0)
    err = errno;
  return err == 0 ? Ok() : Status(SystemFailure(err));
}

// The same as WritePieces, and closes `fd`.
Status WritePiecesAndClose(int fd, const std::string_view* pieces, size_t pieceCount) {
  return CloseAfter(fd, WritePieces(fd, pieces, pieceCount));
}

// Opens `path` for writing with `flags` besides, creating it when missing.
Result<int> OpenToWrite(const std::string& path, int flags) {
  if (HoldsNul(path))
    return SystemFailure(EINVAL);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
  if (fd < 0)
    return LastSystemFailure();
  return fd;
}

Status WritePiecesToFile(const std::string& path, const std::string_view* pieces,
                         size_t pieceCount) {
  const Result<int> fd = OpenToWrite(path, O_TRUNC);
  if (!fd)
    return fd.failure();
  return WritePiecesAndClose(*fd, pieces, pieceCount);
}

}  // namespace

Result<std::string> ReadFilePrefix(const std::string& path, size_t limit) {
  uint64_t size = 0;
  const Result<int> fd = OpenRegularFile(path, size);
  if (!fd)
    return fd.failure();
  const FdCloser closer{*fd};
  std::string out;
  char buf[65536];
  while (out.size() < limit) {
    const size_t want = std::min(sizeof buf, limit - out.size());
    const ssize_t n = ::read(*fd, buf, want);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return LastSystemFailure();
    }
    if (n == 0)
      break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

Result<std::string> ReadOpenFile(int fd, size_t size) {
  std::string bytes(size, '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return LastSystemFailure();
    if (n == 0)
      break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

Result<std::string> ReadWholeFile(const std::string& path) {
  return ReadFilePrefix(path, static_cast<size_t>(-1));
}

Status ReadFileInPieces(const std::string& path, const std::function<void(std::string_view)>& piece,
                        const std::function<void(uint64_t)>& size) {
  uint64_t fileSize = 0;
  const Result<int> fd = OpenRegularFile(path, fileSize);
  if (!fd)
    return fd.failure();
  const FdCloser closer{*fd};
  if (size)
    size(fileSize);
  constexpr size_t kBlock = 256 * 1024;
  const std::unique_ptr<char[]> block(new char[kBlock]);
  for (;;) {
    const ssize_t n = ::read(*fd, block.get(), kBlock);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return LastSystemFailure();
    if (n == 0)
      return Ok();
    piece(std::string_view(block.get(), static_cast<size_t>(n)));
  }
}

Status WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return LastSystemFailure();
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return Ok();
}

Status WriteWholeFile(const std::string& path, std::string_view bytes) {
  return WritePiecesToFile(path, &bytes, 1);
}

Status WriteWholeFile(const std::string& path, const std::vector<std::string_view>& pieces) {
  return WritePiecesToFile(path, pieces.data(), pieces.size());
}

Result<int> CreateOrEmptyFile(const std::string& path) {
  return OpenToWrite(path, O_TRUNC);
}

Status WritePiecesAndClose(int fd, const std::vector<std::string_view>& pieces) {
  return WritePiecesAndClose(fd, pieces.data(), pieces.size());
}

Result<int> OpenFileForWriting(const std::string& path) {
  return OpenToWrite(path, 0);
}

Status ReplaceContentAndClose(int fd, const std::vector<std::string_view>& pieces) {
  size_t size = 0;
  for (const std::string_view piece : pieces)
    size += piece.size();
  // The new bytes go over the old ones and only what is left of a longer old file is dropped:
  // the file keeps the memory or blocks it has instead of giving them all up and taking new
  // ones. A file that was no longer than the new bytes is left as it is: cutting it at its own
  // length still makes the system walk its last pages. A device or a FIFO has no length to
  // set (no end to seek to, or EINVAL): it takes the bytes as they come.
  int err = WritePieces(fd, pieces.data(), pieces.size());
  if (err == 0) {
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end > static_cast<off_t>(size) && ::ftruncate(fd, static_cast<off_t>(size)) != 0 &&
        errno != EINVAL)
      err = errno;
  }
  return CloseAfter(fd, err);
}

}  // namespace orv
