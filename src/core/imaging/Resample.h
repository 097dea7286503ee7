// Shrinking 8-bit images in memory, for the outputs of a photo that the decoder already scaled
// close to their size: what is left is a small factor, and the kernel is chosen for it: a
// Catmull-Rom cubic below four, and beyond Lanczos, after a box average of rows. Separable, in
// fixed point; the vertical pass goes first, as it works on whole rows at once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace orv {

struct PixelImage {
  int width = 0;
  int height = 0;
  int bands = 0;                // 1 to 4, interleaved
  std::vector<uint8_t> pixels;  // rows of width * bands bytes, top to bottom
};

enum class ResampleKernel { Cubic, Lanczos3 };

// The kernel for a shrink by `factor` (1 or more) on one axis.
ResampleKernel KernelForFactor(double factor);

// Receives the rows of a resize as they are made, top to bottom.
class ResizedRowSink {
 public:
  virtual ~ResizedRowSink() = default;
  // width * bands bytes, valid until the call returns.
  virtual void Row(const uint8_t* row) = 0;
};

// A resize that takes its input a row at a time, top to bottom, and keeps only the rows its
// window still needs: a photo decoded row by row is resized while it is decoded, into as many
// outputs as it has, without ever being held whole.
class RowResizer {
 public:
  // From `inWidth` x `inHeight` pixels of `bands` bands to `width` x `height`, each from 1 to
  // the input's size on its axis. With `sink`, each row made goes to it and none is kept, so
  // that not even the output is held whole.
  RowResizer(int inWidth, int inHeight, int bands, int width, int height,
             ResizedRowSink* sink = nullptr);
  ~RowResizer();
  RowResizer(const RowResizer&) = delete;
  RowResizer& operator=(const RowResizer&) = delete;

  // The next input row, inWidth * bands bytes.
  void Push(const uint8_t* row);
  // The image, once every input row was pushed (with a sink, its size and no pixels).
  PixelImage Take();

 private:
  struct Stages;
  std::unique_ptr<Stages> stages_;
};

// The mean of each `factor` x `factor` block of pixels (those of a last short row or column of
// blocks over what there is), taking its input a row at a time and handing each row of means
// to `sink`: what libjpeg's decode scaled by 1 / `factor` gives of the same photo, near enough,
// for small outputs that share a decode at a larger scale.
class RowBox : public ResizedRowSink {
 public:
  RowBox(int inWidth, int inHeight, int bands, int factor, ResizedRowSink& sink);
  int width() const { return width_; }
  int height() const { return height_; }
  // The next input row, inWidth * bands bytes.
  void Row(const uint8_t* row) override;

 private:
  void Emit();

  int inWidth_;
  int inHeight_;
  int bands_;
  int factor_;
  int width_;
  int height_;
  ResizedRowSink& sink_;
  std::vector<uint16_t> sums_;
  std::vector<uint8_t> means_;
  int rowsIn_ = 0;
  int rowsSummed_ = 0;
};

// `in` turned upright by the EXIF orientation `orientation` (1 to 8; any other leaves it as it
// is): mirrored, turned or both, the width and height swapped from 5 on.
PixelImage Upright(const PixelImage& in, int orientation);

// `in` resized to `width` x `height`, each from 1 to the size of `in` on its axis.
PixelImage Resample(const PixelImage& in, int width, int height);

}  // namespace orv
