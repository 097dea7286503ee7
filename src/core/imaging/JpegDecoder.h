// Decoding a JPEG straight with libjpeg, scaled down while it is decoded: for thumbnails the
// scaled decode is nearly all the work, and reading the file in large blocks keeps libjpeg on
// its fast path for nearly all of it.
#pragma once

#include <vector>

#include "core/platform/Result.h"

namespace orv {

struct ScaledJpeg {
  int width = 0;
  int height = 0;
  int bands = 0;                      // 1 (grey) or 3 (RGB)
  std::vector<unsigned char> pixels;  // rows of width * bands bytes, top to bottom
};

enum class JpegDecodeStatus {
  Decoded,
  Unsupported,  // neither grey nor RGB (CMYK, for instance), or too large scaled: to be
                // decoded another way
};

// Decodes the JPEG in the file open on `fd`, scaled by 1 / `scale` (1, 2, 4 or 8). The file
// is read from its first byte with pread, whatever the descriptor's offset, which is left as
// it stands. The size kept is the full size divided by `scale`, rounded down, at least 1; more
// than 16 MB of pixels is Unsupported. Fails, saying how, when the data is damaged.
Result<JpegDecodeStatus> DecodeScaledJpeg(int fd, int scale, ScaledJpeg& out);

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
// decoded: no more than a row is held, whatever the size.
Result<JpegDecodeStatus> DecodeJpegRows(int fd, int eighths, JpegRowSink& sink);

}  // namespace orv
