// What the imaging jobs share about files and memory: folders inside the output folder, times
// in nanoseconds, images saved whole, and the budget that bounds the memory of the decodes in
// flight.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "core/imaging/PhotoHeader.h"
#include "core/platform/Result.h"

namespace orv {

// Opens the photo at `path` for reading: a descriptor for a regular file that is not empty
// (a FIFO does not hold the open), to be closed by the caller.
Result<int> OpenPhoto(const std::string& path);

// The folder `folder` (relative, may be empty) inside `dir`.
std::string FolderIn(const std::string& dir, const std::string& folder);

int64_t ModifiedNs(const struct stat& st);

// Saves `bytes` as `name` in `dir` in place of any old file (SaveFileSafely), so that no reader
// ever sees a part of an image under its real name. The image reaches the disk before it is
// renamed into place: after a power cut its name holds the old image or the new one whole,
// never an empty or short file that a later run would have to find out.
Status WriteImageFile(const std::string& dir, const std::string& name, std::string_view bytes);

// What decoding the photo whose header is `header` for outputs inside `box` holds.
uint64_t PhotoDecodeMemory(const PhotoHeader& header, ImageSize box);

// What the decodes of one run may hold at once: with the rest of a run, well under a
// gigabyte, and room for a dozen 12-megapixel photos in work for 2560-pixel web copies.
inline constexpr size_t kDecodeBudget = size_t{640} << 20;

// Bounds the memory of the decodes in flight: a photo waits until its share fits, and one
// larger than the whole budget waits until it can have it all, so it is made alone.
class MemoryBudget {
 public:
  explicit MemoryBudget(size_t limit) : limit_(limit) {}
  size_t Take(size_t bytes);
  void Give(size_t bytes);

 private:
  const size_t limit_;
  size_t used_ = 0;
  std::mutex lock_;
  std::condition_variable freed_;
};

}  // namespace orv
