// The images ORV makes look as good as those of a full decode resized with Lanczos: within
// half a decibel of what libvips' own thumbnail of the photo gives, at every size, also where
// the decoder's scaling and a short resize take the place of the full decode.
#include <gtest/gtest.h>
#include <vips/vips.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/imaging/PhotoCodec.h"
#include "support/PhotoFixtures.h"
#include "support/TempDir.h"

namespace orv {
namespace {

// A smooth random field with a fine grain, as a photo has detail at every scale: flat colour
// would hide what a resize does, pure noise would be all detail.
void WriteTexturedPhoto(const std::string& path, int width, int height) {
  test::StartVipsForTests();
  VipsImage* bands[3] = {};
  for (int b = 0; b < 3; ++b) {
    VipsImage *noise, *smooth, *grain, *sum;
    vips_gaussnoise(&noise, width / 16 + 1, height / 16 + 1, "mean", 128.0, "sigma", 60.0, "seed",
                    7 + b, nullptr);
    vips_resize(noise, &smooth, 16.0, "kernel", VIPS_KERNEL_CUBIC, nullptr);
    vips_gaussnoise(&grain, width, height, "sigma", 6.0, "seed", 11 + b, nullptr);
    VipsImage* cropped;
    vips_extract_area(smooth, &cropped, 0, 0, width, height, nullptr);
    vips_add(cropped, grain, &sum, nullptr);
    vips_cast(sum, &bands[b], VIPS_FORMAT_UCHAR, nullptr);
    for (VipsImage* i : {noise, smooth, grain, sum, cropped})
      g_object_unref(i);
  }
  VipsImage *joined, *photo;
  vips_bandjoin(bands, &joined, 3, nullptr);
  vips_copy(joined, &photo, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
  ASSERT_EQ(vips_jpegsave(photo, path.c_str(), "Q", 92, nullptr), 0);
  for (VipsImage* i : {bands[0], bands[1], bands[2], joined, photo})
    g_object_unref(i);
}

VipsImage* FromBuffer(const std::string& bytes) {
  return vips_image_new_from_buffer(bytes.data(), bytes.size(), "", nullptr);
}

// Peak signal-to-noise ratio of `image` against `reference`, in decibels.
double Psnr(VipsImage* reference, VipsImage* image) {
  VipsImage *difference, *squared;
  double mean = 0;
  vips_subtract(reference, image, &difference, nullptr);
  vips_multiply(difference, difference, &squared, nullptr);
  vips_avg(squared, &mean, nullptr);
  g_object_unref(difference);
  g_object_unref(squared);
  return 10 * std::log10(255.0 * 255.0 / std::max(mean, 1e-9));
}

// PSNR of `bytes` against a full decode of `full` resized with Lanczos to the same size, and
// of libvips' own thumbnail of the photo at `side`, encoded alike.
std::pair<double, double> OursAndToday(VipsImage* full, const std::string& path, int side,
                                       const std::string& bytes) {
  VipsImage* ours = FromBuffer(bytes);
  VipsImage* today = nullptr;
  void* buffer = nullptr;
  size_t length = 0;
  EXPECT_EQ(vips_thumbnail(path.c_str(), &today, side, "height", side, nullptr), 0);
  EXPECT_EQ(vips_jpegsave_buffer(today, &buffer, &length, "Q", 85, "strip", TRUE, nullptr), 0);
  VipsImage* todayJpeg = vips_image_new_from_buffer(buffer, length, "", nullptr);
  EXPECT_EQ(vips_image_get_width(ours), vips_image_get_width(todayJpeg));
  EXPECT_EQ(vips_image_get_height(ours), vips_image_get_height(todayJpeg));
  VipsImage* reference = nullptr;
  vips_resize(full, &reference,
              static_cast<double>(vips_image_get_width(ours)) / vips_image_get_width(full),
              "vscale",
              static_cast<double>(vips_image_get_height(ours)) / vips_image_get_height(full),
              "kernel", VIPS_KERNEL_LANCZOS3, nullptr);
  const std::pair<double, double> db{Psnr(reference, ours), Psnr(reference, todayJpeg)};
  for (VipsImage* i : {ours, today, todayJpeg, reference})
    g_object_unref(i);
  g_free(buffer);
  return db;
}

TEST(PhotoQualityTest, EverySizeIsWithinHalfADecibelOfAFullDecodeWithLanczos) {
  test::TempDir dir;
  const std::string path = dir / "photo.jpg";
  WriteTexturedPhoto(path, 2000, 1500);
  VipsImage* full = vips_image_new_from_file(path.c_str(), nullptr);
  ASSERT_NE(full, nullptr);
  // The sizes mirror the web's on a 12-megapixel photo: thumbnails (the decoder shrinks by
  // eighths: 222 px is the least shrink that decodes at an eighth), small page images, and web
  // copies 2.5 and 1.56 times smaller; each made alone, and all from one decode, as an album
  // makes them.
  const int sides[] = {1280, 800, 600, 222, 200, 60};
  std::vector<CodecOutput> all;
  for (const int side : sides)
    all.push_back({{side, side}, 85, OutputFormat::Jpeg});
  const Result<DecodedPhoto> together = ImagingCodec().Make(path, all, {});
  ASSERT_TRUE(together) << together.reason();
  for (size_t k = 0; k < all.size(); ++k) {
    const int side = sides[k];
    SCOPED_TRACE(side);
    const Result<DecodedPhoto> alone = ImagingCodec().Make(path, {&all[k], 1}, {});
    ASSERT_TRUE(alone) << alone.reason();
    for (const std::string* bytes : {&alone->outputs[0].bytes, &together->outputs[k].bytes}) {
      const auto [ours, today] = OursAndToday(full, path, side, *bytes);
      RecordProperty(
          "psnr" + std::to_string(side) + (bytes == &alone->outputs[0].bytes ? "" : "-album"),
          std::to_string(ours) + " dB against " + std::to_string(today) + " dB");
      EXPECT_GE(ours, today - 0.5) << ours << " dB against " << today << " dB";
    }
  }
  g_object_unref(full);
}

}  // namespace
}  // namespace orv
