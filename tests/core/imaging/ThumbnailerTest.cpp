#include "core/imaging/Thumbnailer.h"

#include "core/imaging/PhotoCodec.h"

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <string>

#include "support/PhotoFixtures.h"
#include "support/TempDir.h"
#include "support/ThumbnailOf.h"

namespace orv {
namespace {

// What libvips' own thumbnail operation makes of the file: the JPEG decoded here must give the
// same pixels and header it would, scaled while decoded by 1, 2, 4 or 8, for any size.
std::string LibvipsThumbnail(const std::string& path, ImageSize box, int quality) {
  VipsImage* thumbnail = nullptr;
  if (vips_thumbnail(path.c_str(), &thumbnail, box.width, "height", box.height, "size",
                     VIPS_SIZE_DOWN, nullptr) != 0) {
    vips_error_clear();
    return {};
  }
  void* buffer = nullptr;
  size_t length = 0;
  const int failed =
      vips_jpegsave_buffer(thumbnail, &buffer, &length, "Q", quality, "strip", TRUE, nullptr);
  g_object_unref(thumbnail);
  if (failed != 0)
    return {};
  std::string bytes(static_cast<const char*>(buffer), length);
  g_free(buffer);
  return bytes;
}

void WriteGreyPhoto(const std::string& path, int width, int height) {
  test::StartVipsForTests();
  VipsImage* ramp = nullptr;
  VipsImage* grey = nullptr;
  vips_xyz(&ramp, width, height, nullptr);
  VipsImage* x = nullptr;
  vips_extract_band(ramp, &x, 0, nullptr);
  vips_cast(x, &grey, VIPS_FORMAT_UCHAR, nullptr);
  ASSERT_EQ(vips_jpegsave(grey, path.c_str(), "Q", 90, nullptr), 0);
  for (VipsImage* i : {ramp, x, grey})
    g_object_unref(i);
}

TEST(ThumbnailerTest, ScaledJpegDecodeMatchesLibvipsThumbnailByteForByte) {
  struct Case {
    int width, height;
    ImageSize box;
    int orientation;
    bool grey;
    bool cmyk = false;
    bool progressive = false;
  };
  // Odd sizes that each scale down (8, 4, 2, 1) leaves a part of a block of; a turned photo
  // in a box that is not square; a grey one; CMYK ones (stored inverted, as libvips writes
  // them) and a progressive one.
  const Case cases[] = {
      {2003, 1501, {120, 120}, 0, false},     {1003, 757, {120, 100}, 0, false},
      {997, 333, {200, 120}, 0, false},       {301, 199, {120, 120}, 0, false},
      {1601, 1203, {150, 60}, 6, false},      {2001, 1499, {100, 100}, 0, true},
      {50, 40, {120, 120}, 0, false},         {1203, 901, {120, 120}, 0, false, true},
      {403, 301, {300, 300}, 0, false, true}, {1801, 1351, {120, 120}, 0, false, false, true},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " into " +
                 std::to_string(c.box.width) + "x" + std::to_string(c.box.height));
    const std::string path = dir.path() + "/photo.jpg";
    if (c.grey) {
      WriteGreyPhoto(path, c.width, c.height);
    } else {
      test::PhotoRecipe recipe{c.width, c.height};
      recipe.orientation = c.orientation;
      recipe.cmyk = c.cmyk;
      recipe.progressive = c.progressive;
      test::WritePhoto(path, recipe);
    }
    const Result<std::string> made = test::ThumbnailOf(path, c.box);
    ASSERT_TRUE(made) << made.reason();
    EXPECT_EQ(*made, LibvipsThumbnail(path, c.box, 85));
  }
}

TEST(ThumbnailerTest, DamageFoundWhileDecodingFailsThePhoto) {
  test::TempDir dir;
  const std::string good = dir.path() + "/good.jpg";
  test::WritePhoto(good, {2000, 1500});
  std::string bytes = test::TempDir::Read(good);
  // The first Huffman table claims three codes one bit long, which no table can hold: the
  // header still reads, the decoding cannot start.
  const size_t table = bytes.find("\xFF\xC4");
  ASSERT_NE(table, std::string::npos);
  const size_t counts = table + 5;
  size_t longest = counts + 15;
  while (bytes[longest] < 3)
    --longest;
  bytes[longest] = static_cast<char>(bytes[longest] - 3);
  bytes[counts] = static_cast<char>(bytes[counts] + 3);
  const std::string broken = dir.Write("broken.jpg", bytes);

  const Result<std::string> made = test::ThumbnailOf(broken, {120, 120});
  ASSERT_FALSE(made);
  EXPECT_NE(made.reason(), "");
  // The one before it leaves nothing behind that spoils the next photo.
  EXPECT_TRUE(test::ThumbnailOf(good, {120, 120}));
}

// libjpeg decodes CMYK JPEGs too (stored inverted, as libvips and Photoshop write them), both
// scaled whole and row by row into the resize of large outputs: the colours come out right.
TEST(ThumbnailerTest, CmykKeepsItsColoursWhicheverWayItIsDecoded) {
  test::TempDir dir;
  test::PhotoRecipe cmyk{400, 300};
  cmyk.cmyk = true;
  const std::string photo = dir / "cmyk.jpg";
  test::WritePhoto(photo, cmyk);
  const Result<std::string> small = test::ThumbnailOf(photo, {100, 100});
  ASSERT_TRUE(small) << small.reason();
  const CodecOutput large{{300, 300}, 85, OutputFormat::Jpeg};
  const Result<DecodedPhoto> rows = ImagingCodec().Make(photo, {&large, 1}, {});
  ASSERT_TRUE(rows) << rows.reason();
  for (const std::string* bytes : {&*small, &rows->outputs[0].bytes}) {
    const std::string made = dir.Write("made.jpg", *bytes);
    EXPECT_TRUE(test::Near(test::PixelAt(made, 5, 5), test::kRed));
    // Cyan and magenta ink, by the CMYK profile: a deep blue, far from the red.
    const test::Colour3 rest = test::PixelAt(made, test::Decode(made).width - 5, 5);
    EXPECT_GT(rest[2], rest[0] + 60) << rest[0] << " " << rest[1] << " " << rest[2];
  }
}

}  // namespace
}  // namespace orv
