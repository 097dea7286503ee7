#include "core/imaging/ImagingFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/imaging/DecodeLimits.h"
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
  if (Status saved = SaveFileSafely(target, bytes); !saved) {
    Failure failure = std::move(saved).failure();
    failure.reason = "cannot write " + target + ": " + failure.reason;
    return failure;
  }
  return Ok();
}

uint64_t PhotoDecodeMemory(const PhotoHeader& header, ImageSize box) {
  const auto pixels = [](ImageSize size) {
    return static_cast<uint64_t>(size.width) * static_cast<uint64_t>(size.height);
  };
  const ImageSize stored = header.size;
  // The orientation is not known from the header: the way that shrinks less counts.
  const uint64_t outputBytes =
      std::max(pixels(FitInside(stored, box)), pixels(FitInside(stored, {box.height, box.width}))) *
      4;
  const int shrink =
      FormatInfo(header.format).shrinksOnLoad
          ? std::min(ShrinkOnLoad(stored, box, false), ShrinkOnLoad(stored, box, true))
          : 1;
  // The decode, the decoded image kept whole for every output, and beside it the outputs.
  const uint64_t kept = DecodedPixels(header) / (static_cast<uint64_t>(shrink) * shrink) * 4;
  const uint64_t whole = DecodeMemory(header, shrink) + kept + 2 * outputBytes;
  if (header.format != PhotoFormatId::Jpeg)
    return whole;
  // Resized row by row while it is decoded: the photo is never held, only what libjpeg keeps
  // of it (every coefficient, when they come in several scans), the outputs and, beside them
  // while each is encoded, its copy; a window of rows is small beside that.
  const int eighths = std::max(EighthsOnLoad(stored, box, false), EighthsOnLoad(stored, box, true));
  const uint64_t decodedWidth = (static_cast<uint64_t>(stored.width) * eighths + 7) / 8;
  const uint64_t rows = JpegLibraryBytes(header, 1) + 2 * outputBytes + decodedWidth * 4 * 32;
  // A JPEG that libjpeg leaves to libvips is decoded whole at the shrink: where that is small
  // (thumbnails) the larger of the two is counted, so that such photos stay within the budget
  // too.
  return shrink > 1 ? std::max(rows, whole) : rows;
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

Result<int> OpenPhoto(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return LastSystemFailure();
  struct stat st {};
  const char* refused = nullptr;
  if (::fstat(fd, &st) != 0) {
    const Failure failed = LastSystemFailure();
    ::close(fd);
    return failed;
  }
  if (!S_ISREG(st.st_mode))
    refused = "not a regular file";
  else if (st.st_size == 0)
    refused = "the file is empty";
  if (refused != nullptr) {
    ::close(fd);
    return Fail(refused);
  }
  return fd;
}

}  // namespace orv
