// Encoding a JPEG straight with libjpeg, a row at a time, into memory: an output resized row
// by row is encoded as its rows come, so that it is never held whole. The file is what
// libvips' saver writes with the metadata stripped: baseline, the standard Huffman tables,
// the quality's tables, colour subsampled 2 x 2 below quality 90 and not from there on, and
// no marker but the image's own.
#pragma once

#include <memory>
#include <string>

#include "core/platform/Result.h"

namespace orv {

class JpegRowEncoder {
 public:
  JpegRowEncoder();
  ~JpegRowEncoder();
  JpegRowEncoder(const JpegRowEncoder&) = delete;
  JpegRowEncoder& operator=(const JpegRowEncoder&) = delete;

  // A `width` x `height` image of `bands` bands (1: grey, 3: RGB) at `quality` (1 to 100).
  Status Begin(int width, int height, int bands, int quality);
  // The next row top to bottom, width * bands bytes.
  Status Row(const unsigned char* row);
  // The file, once every row was given.
  Result<std::string> Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace orv
