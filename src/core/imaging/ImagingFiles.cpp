#include "core/imaging/ImagingFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/imaging/PhotoFormats.h"
#include "core/platform/FileContent.h"
#include "core/platform/FileSystem.h"
#include "core/platform/Paths.h"
#include "core/platform/SafeSave.h"

namespace orv {

std::string FolderIn(const std::string& dir, const std::string& folder) {
  return folder.empty() ? dir : JoinPath(dir, folder);
}

int64_t ModifiedNs(const struct stat& st) {
  return NanosecondsOf(st.st_mtim);
}

Status WriteImageFile(const std::string& dir, const std::string& name, std::string_view bytes) {
  const std::string target = JoinPath(dir, name);
  if (Status saved = SaveFileSafely(target, bytes, SaveOptions{.sync = false}); !saved) {
    Failure failure = std::move(saved).failure();
    failure.reason = "cannot write " + target + ": " + failure.reason;
    return failure;
  }
  return Ok();
}

size_t PhotoDecodeBytes(const std::string& path, ImageSize box) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  const FdCloser closer(fd);
  if (fd < 0)
    return 0;
  FileBytes bytes(fd);
  const PhotoFormat* format = FormatOfBytes(bytes);
  if (format == nullptr)
    return 0;
  const std::optional<ImageSize> stored = format->headerSize(bytes);
  if (!stored)
    return 0;
  return DecodeBytes(*format, *stored, box);
}

size_t MemoryBudget::Take(size_t bytes) {
  bytes = std::min(bytes, limit_);
  if (bytes == 0)
    return 0;
  std::unique_lock<std::mutex> guard(lock_);
  freed_.wait(guard, [&] { return used_ + bytes <= limit_; });
  used_ += bytes;
  return bytes;
}

void MemoryBudget::Give(size_t bytes) {
  if (bytes == 0)
    return;
  std::lock_guard<std::mutex> guard(lock_);
  used_ -= bytes;
  freed_.notify_all();
}

}  // namespace orv
