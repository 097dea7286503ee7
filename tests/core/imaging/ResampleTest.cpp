/*
 * Checks the resizing, block averaging and turning of 8-bit images held in memory. Synthetic
 * images whose right result is known, or can be worked out plainly, go through the code and come
 * back as pixels. The resize tests share one table of sizes, so a size added there is tried for
 * flatness, for order and for rows handed on one by one. Turning is compared with libvips, which
 * has to be started first.
 */
#include "core/imaging/Resample.h"

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <string>

#include "support/PhotoFixtures.h"

namespace orv {
namespace {

// Builds an image from value(x, y, band). Rows follow each other without padding and the bands of
// a pixel lie side by side, the layout that the index sums in these tests repeat.
PixelImage Filled(int width, int height, int bands, auto value) {
  PixelImage image{width, height, bands, std::vector<uint8_t>(size_t(width) * height * bands)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int b = 0; b < bands; ++b)
        image.pixels[(size_t(y) * width + x) * bands + b] = value(x, y, b);
    }
  }
  return image;
}

// Sizes that take every path: the cubic, pairs of rows averaged first (an odd count leaving
// a last row alone), a large box of rows and Lanczos, a box of columns too for a very large
// factor; widths that leave the vector code a tail; one-pixel outputs; grey, grey with alpha, RGB
// and RGBA.
struct Case {
  int width, height, bands;
  int toWidth, toHeight;
};
// 17 × 333 to 17 × 100 changes the height alone, and 9 × 9 to itself changes nothing.
const Case kCases[] = {
    {2000, 1500, 3, 1600, 1200}, {4001, 2999, 3, 2560, 1919}, {4000, 3000, 3, 1280, 960},
    {4000, 3000, 3, 120, 90},    {37, 23, 1, 5, 3},           {333, 17, 4, 1, 1},
    {17, 333, 3, 17, 100},       {250, 251, 4, 249, 251},     {9, 9, 1, 9, 9},
    {3001, 2001, 3, 1000, 667},  {97, 61, 2, 40, 25},
};

TEST(ResampleTest, AFlatImageStaysExactlyFlatAtEverySize) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                 std::to_string(c.bands) + " to " + std::to_string(c.toWidth) + "x" +
                 std::to_string(c.toHeight));
    // The bands get 0, 255, 79 and 80. At 0 and 255 an error can show in one direction only, so
    // the middle values catch weights that do not add up to one in either direction.
    const PixelImage in = Filled(c.width, c.height, c.bands, [](int, int, int b) {
      return static_cast<uint8_t>(b == 0 ? 0 : b == 1 ? 255 : 77 + b);
    });
    const PixelImage out = Resample(in, c.toWidth, c.toHeight);
    ASSERT_EQ(out.width, c.toWidth);
    ASSERT_EQ(out.height, c.toHeight);
    ASSERT_EQ(out.bands, c.bands);
    ASSERT_EQ(out.pixels.size(), size_t(c.toWidth) * c.toHeight * c.bands);
    // The bands repeat every c.bands bytes, so the input's first pixel gives the expected value
    // for the whole output.
    for (size_t i = 0; i < out.pixels.size(); ++i)
      ASSERT_EQ(out.pixels[i], in.pixels[i % size_t(c.bands)]) << "at " << i;
  }
}

// A ramp stays a ramp: never falling, its ends where they were, and the bands kept apart.
TEST(ResampleTest, ARampStaysInOrderAndTheBandsApart) {
  for (const Case& c : kCases) {
    // A single column has neither an order nor two ends to compare.
    if (c.toWidth < 2)
      continue;
    SCOPED_TRACE(std::to_string(c.width) + " to " + std::to_string(c.toWidth));
    const PixelImage in = Filled(c.width, c.height, c.bands, [&](int x, int, int b) {
      // Band 0 climbs from 0 to 255 across the width. Band 1 stays at 200, so anything leaking in
      // from its neighbours shows.
      return static_cast<uint8_t>(b == 1 ? 200 : x * 255 / (c.width - 1));
    });
    const PixelImage out = Resample(in, c.toWidth, c.toHeight);
    for (int y = 0; y < out.height; ++y) {
      const uint8_t* row = &out.pixels[size_t(y) * out.width * out.bands];
      // The added 1 lets a value fall by one level through rounding, but no further.
      for (int x = 1; x < out.width; ++x)
        ASSERT_GE(row[x * out.bands] + 1, row[(x - 1) * out.bands]) << x << "," << y;
      if (c.bands > 1) {
        for (int x = 0; x < out.width; ++x)
          ASSERT_EQ(row[x * out.bands + 1], 200);
      }
      // The slack shrinks as the output widens: at 120 columns it is 765 / 120 + 6 = 12, so the
      // row must begin at 12 or less and end at 243 or more.
      EXPECT_LE(row[0], 255 * 3 / std::max(3, c.toWidth) + 6);
      EXPECT_GE(row[(out.width - 1) * out.bands], 255 - 255 * 3 / std::max(3, c.toWidth) - 6);
    }
  }
}

// Rows handed on as they are made are the rows a kept resize holds, every one once, in order.
TEST(ResampleTest, RowsHandedOnAreTheRowsKept) {
  struct Rows : ResizedRowSink {
    std::vector<uint8_t> pixels;
    void Row(const uint8_t* row) override { pixels.insert(pixels.end(), row, row + length); }
    size_t length = 0;
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " to " +
                 std::to_string(c.toWidth) + "x" + std::to_string(c.toHeight));
    const PixelImage in = Filled(c.width, c.height, c.bands, [](int x, int y, int b) {
      // The steps make neighbouring rows, columns and bands differ, so a row lost, doubled or out
      // of order changes the result.
      return static_cast<uint8_t>((x * 7 + y * 13 + b * 71) % 256);
    });
    const PixelImage kept = Resample(in, c.toWidth, c.toHeight);
    Rows rows;
    // The sink gets a bare pointer, so it must know the row length before the first Push.
    rows.length = size_t(c.toWidth) * c.bands;
    RowResizer resizer(c.width, c.height, c.bands, c.toWidth, c.toHeight, &rows);
    for (int y = 0; y < c.height; ++y)
      resizer.Push(&in.pixels[size_t(y) * c.width * c.bands]);
    // With a sink the rows have already gone out: the image taken at the end has its size but no
    // pixels.
    const PixelImage handed = resizer.Take();
    EXPECT_EQ(handed.width, c.toWidth);
    EXPECT_EQ(handed.height, c.toHeight);
    EXPECT_TRUE(handed.pixels.empty());
    EXPECT_EQ(rows.pixels, kept.pixels);
  }
}

// Each row of means is every block's rounded mean, those of a last short row or column of
// blocks over the pixels they have.
TEST(ResampleTest, BlockMeansOverWhatEachBlockHas) {
  struct Sizes {
    int width, height, bands, factor;
  };
  // 37 × 23 by 8 gives 5 × 3 blocks, the last column 5 pixels wide and the last row 7 high. 7 × 1
  // by 8 is a single block of 7 pixels.
  const Sizes sizes[] = {{32, 16, 3, 8}, {37, 23, 3, 8}, {9, 9, 1, 4}, {5, 3, 4, 2}, {7, 1, 3, 8}};
  struct Rows : ResizedRowSink {
    std::vector<uint8_t> pixels;
    size_t length = 0;
    void Row(const uint8_t* row) override { pixels.insert(pixels.end(), row, row + length); }
  };
  for (const Sizes& c : sizes) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " by " +
                 std::to_string(c.factor));
    const PixelImage in = Filled(c.width, c.height, c.bands, [](int x, int y, int b) {
      return static_cast<uint8_t>((x * 37 + y * 101 + b * 53) % 256);
    });
    Rows rows;
    RowBox box(c.width, c.height, c.bands, c.factor, rows);
    // The row length comes from the box itself, so it can be set only once the box exists, and
    // must be set before the first row goes in.
    rows.length = size_t(box.width()) * c.bands;
    for (int y = 0; y < c.height; ++y)
      box.Row(&in.pixels[size_t(y) * c.width * c.bands]);
    ASSERT_EQ(box.width(), (c.width + c.factor - 1) / c.factor);
    ASSERT_EQ(box.height(), (c.height + c.factor - 1) / c.factor);
    ASSERT_EQ(rows.pixels.size(), size_t(box.width()) * box.height() * c.bands);
    for (int by = 0; by < box.height(); ++by) {
      for (int bx = 0; bx < box.width(); ++bx) {
        for (int b = 0; b < c.bands; ++b) {
          int sum = 0;
          int count = 0;
          for (int y = by * c.factor; y < std::min(c.height, (by + 1) * c.factor); ++y) {
            for (int x = bx * c.factor; x < std::min(c.width, (bx + 1) * c.factor); ++x, ++count)
              sum += in.pixels[(size_t(y) * c.width + x) * c.bands + b];
          }
          // Adding half the count rounds to the nearest, halves upward: a sum of 10 over 4 pixels
          // gives (10 + 2) / 4 = 3.
          ASSERT_EQ(rows.pixels[(size_t(by) * box.width() + bx) * c.bands + b],
                    (sum + count / 2) / count)
              << bx << "," << by << " band " << b;
        }
      }
    }
  }
}

// Turned upright exactly as libvips turns an image by its orientation, every one of them.
TEST(ResampleTest, UprightTurnsAsLibvipsDoes) {
  test::StartVipsForTests();
  for (const int bands : {1, 3}) {
    // Unequal sides reveal a missing swap of width and height, and no two pixels of a band have
    // the same value, so each wrong turn or mirroring shows.
    const PixelImage in = Filled(7, 5, bands, [](int x, int y, int b) {
      return static_cast<uint8_t>(x * 31 + y * 7 + b * 100);
    });
    for (int orientation = 1; orientation <= 8; ++orientation) {
      SCOPED_TRACE(std::to_string(bands) + " bands, orientation " + std::to_string(orientation));
      // libvips reads these pixels in place without copying them, so `in` has to outlive the
      // image.
      VipsImage* memory = vips_image_new_from_memory(in.pixels.data(), in.pixels.size(), in.width,
                                                     in.height, bands, VIPS_FORMAT_UCHAR);
      VipsImage* turned = nullptr;
      vips_image_set_int(memory, VIPS_META_ORIENTATION, orientation);
      ASSERT_EQ(vips_autorot(memory, &turned, nullptr), 0);
      size_t length = 0;
      void* pixels = vips_image_write_to_memory(turned, &length);
      const PixelImage ours = Upright(in, orientation);
      EXPECT_EQ(ours.width, vips_image_get_width(turned));
      EXPECT_EQ(ours.height, vips_image_get_height(turned));
      EXPECT_EQ(ours.pixels, std::vector<uint8_t>(static_cast<uint8_t*>(pixels),
                                                  static_cast<uint8_t*>(pixels) + length));
      g_free(pixels);
      g_object_unref(turned);
      g_object_unref(memory);
    }
  }
}

}  // namespace
}  // namespace orv
