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

}  // namespace orv
