// Shrinking 8-bit images in memory, for the outputs of a photo that the decoder already scaled
// close to their size: what is left is a small factor, and the kernel is chosen for it: a
// Catmull-Rom cubic below four, and beyond a box average followed by Lanczos. Separable, in fixed
// point; the vertical pass goes first, as it works on whole rows at once.
#pragma once

#include <cstdint>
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

// `in` resized to `width` x `height`, each from 1 to the size of `in` on its axis.
PixelImage Resample(const PixelImage& in, int width, int height);

}  // namespace orv
