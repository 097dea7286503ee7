// Decoding a JPEG straight with libjpeg, scaled down while it is decoded: for thumbnails the
// scaled decode is nearly all the work, and reading the file in large blocks keeps libjpeg on
// its fast path for nearly all of it. The decoder keeps the limits it is given, and refuses a
// JPEG whose data ends early, whatever bytes follow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/platform/Result.h"

namespace orv {

struct ScaledJpeg {
  int width = 0;
  int height = 0;
  int bands = 0;  // 1 (grey), 3 (RGB) or 4 (CMYK)
  // Rows of width * bands bytes, top to bottom. Not cleared first: a decode that fails early
  // has touched little of it.
  std::unique_ptr<unsigned char[]> pixels;
  size_t bytes = 0;
};

struct JpegDecodeLimits {
  int maxScans = 100;
  // What libjpeg may allocate (above all, every coefficient of a progressive JPEG); 0: no
  // limit.
  uint64_t maxLibraryBytes = 0;
};

// Decodes the JPEG in the file open on `fd`, scaled by 1 / `scale` (1, 2, 4 or 8). The file
// is read from its first byte with pread, whatever the descriptor's offset, which is left as
// it stands. The size kept is the full size divided by `scale`, rounded down, at least 1. A
// grey JPEG gives grey pixels, a colour one RGB, a CMYK or YCCK one CMYK (uninverted, as
// libvips reads it).
// Fails with the reason in words for damage, for a JPEG of another number of components, for
// more scans than the limit, for more memory than the limit, and for data that ends early:
// the file ends before the end-of-image marker, a marker comes before the data of the
// blocks is complete, or a progressive JPEG ends before every coefficient is whole.
Result<ScaledJpeg> DecodeScaledJpeg(int fd, int scale, const JpegDecodeLimits& limits);

// Receives a JPEG's rows as they are decoded.
class JpegRowSink {
 public:
  virtual ~JpegRowSink() = default;
  // Before the first row: the size kept and the bands of each pixel.
  virtual void Begin(int width, int height, int bands) = 0;
  // Each row top to bottom, width * bands bytes (valid until the call returns).
  virtual void Row(const unsigned char* row) = 0;
};

// The same scaled by `eighths` / 8 (1 to 8), as libjpeg's scaled inverse transforms allow (the
// size kept is the full size times that, rounded down), each row handed to `sink` as it is
// decoded: no more than a row is held, whatever the size. The rows of a decode that fails may
// have reached `sink` before it failed.
Status DecodeJpegRows(int fd, int eighths, JpegRowSink& sink, const JpegDecodeLimits& limits);

}  // namespace orv
