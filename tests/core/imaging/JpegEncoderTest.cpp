#include "core/imaging/JpegEncoder.h"

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/PhotoFixtures.h"

namespace orv {
namespace {

// What libvips' saver writes of the same pixels with the metadata stripped.
std::string LibvipsJpeg(const std::vector<uint8_t>& pixels, int width, int height, int bands,
                        int quality) {
  test::StartVipsForTests();
  VipsImage* memory = vips_image_new_from_memory(pixels.data(), pixels.size(), width, height, bands,
                                                 VIPS_FORMAT_UCHAR);
  VipsImage* image = nullptr;
  vips_copy(memory, &image, "interpretation",
            bands == 1 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB, nullptr);
  void* buffer = nullptr;
  size_t length = 0;
  const int failed =
      vips_jpegsave_buffer(image, &buffer, &length, "Q", quality, "strip", TRUE, nullptr);
  g_object_unref(image);
  g_object_unref(memory);
  if (failed != 0)
    return {};
  std::string bytes(static_cast<const char*>(buffer), length);
  g_free(buffer);
  return bytes;
}

// The file is libvips' byte for byte, grey and colour, with colour subsampled and not (from
// quality 90), at sizes that leave part of a block and of a subsampled pair, and one large
// enough to grow the buffer several times.
TEST(JpegEncoderTest, RowsEncodeAsLibvipsSavesThem) {
  struct Case {
    int width, height, bands, quality;
  };
  const Case cases[] = {{37, 23, 3, 85}, {37, 23, 1, 85},   {301, 199, 3, 90},
                        {1, 1, 3, 85},   {640, 481, 3, 50}, {640, 481, 1, 95},
                        {17, 2, 3, 100}, {1280, 960, 3, 85}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                 std::to_string(c.bands) + " at " + std::to_string(c.quality));
    std::vector<uint8_t> pixels(size_t(c.width) * c.height * c.bands);
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = static_cast<uint8_t>((i * 2654435761u >> 13) % 97 + (i / (c.width * 3)) % 128);
    JpegRowEncoder encoder;
    ASSERT_TRUE(encoder.Begin(c.width, c.height, c.bands, c.quality));
    for (int y = 0; y < c.height; ++y)
      ASSERT_TRUE(encoder.Row(&pixels[size_t(y) * c.width * c.bands]));
    const Result<std::string> bytes = encoder.Finish();
    ASSERT_TRUE(bytes) << bytes.reason();
    EXPECT_EQ(*bytes, LibvipsJpeg(pixels, c.width, c.height, c.bands, c.quality));
  }
}

// A row too many, too few, or an image of a kind it does not write is a failure, not a file.
TEST(JpegEncoderTest, RowsThatDoNotMakeTheImageFail) {
  const std::vector<uint8_t> row(30, 128);
  JpegRowEncoder cmyk;
  EXPECT_FALSE(cmyk.Begin(10, 2, 4, 85));
  JpegRowEncoder empty;
  EXPECT_FALSE(empty.Begin(0, 2, 3, 85));
  JpegRowEncoder few;
  ASSERT_TRUE(few.Begin(10, 2, 3, 85));
  ASSERT_TRUE(few.Row(row.data()));
  EXPECT_FALSE(few.Finish());
  JpegRowEncoder many;
  ASSERT_TRUE(many.Begin(10, 2, 3, 85));
  ASSERT_TRUE(many.Row(row.data()));
  ASSERT_TRUE(many.Row(row.data()));
  EXPECT_FALSE(many.Row(row.data()));
  EXPECT_TRUE(many.Finish());
}

}  // namespace
}  // namespace orv
