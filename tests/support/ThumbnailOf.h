// The thumbnail of the photo at a path, made as a run makes it (opened once, its header read
// from the same descriptor) but without a run's limits or budget.
#pragma once

#include <string>

#include "core/imaging/ImagingFiles.h"
#include "core/imaging/PhotoFormats.h"
#include "core/imaging/Thumbnailer.h"
#include "core/platform/FileSystem.h"
#include "core/platform/Result.h"

namespace orv::test {

inline Result<std::string> ThumbnailOf(const std::string& path, ImageSize box,
                                       ThumbnailFormat format = ThumbnailFormat::Jpeg) {
  const Result<int> fd = OpenPhoto(path);
  if (!fd)
    return fd.failure();
  const FdCloser closer{*fd};
  FileBytes bytes(*fd);
  const Result<PhotoHeader> header = ReadPhotoHeader(bytes);
  if (!header)
    return header.failure();
  return MakeThumbnail(*fd, *header, ThumbnailTarget{box, 85, format});
}

}  // namespace orv::test
