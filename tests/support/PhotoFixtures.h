// Small photos made at test time with libvips: a JPEG or GIF whose top-left quarter has one
// colour and the rest another, so that a turned or mirrored thumbnail shows in a corner, and a
// reader of a pixel of the result.
#pragma once

#include <vips/vips.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace orv::test {

using Colour3 = std::array<int, 3>;
inline constexpr Colour3 kRed{255, 0, 0};
inline constexpr Colour3 kBlue{0, 0, 255};

struct PhotoRecipe {
  int width = 400;
  int height = 300;
  Colour3 corner = kRed;  // the top-left quarter as stored
  Colour3 rest = kBlue;
  int orientation = 0;  // EXIF orientation written when not 0
  bool cmyk = false;    // stored as a four-channel CMYK JPEG
  bool gif = false;
  bool p3 = false;           // converted to Display P3, its profile embedded
  bool progressive = false;  // a JPEG coded in several scans
};

// Metadata blocks a test photo carries, when not empty.
struct PhotoBlocks {
  std::string exif;
  std::string xmp;
  std::string iptc{};  // Photoshop's image resources, as a JPEG's APP13 holds them
};

inline void StartVipsForTests() {
  static std::once_flag once;
  std::call_once(once, [] { vips_init("orv-tests"); });
}

inline void WritePhoto(const std::string& path, const PhotoRecipe& recipe,
                       const PhotoBlocks& blocks = {}) {
  StartVipsForTests();
  const int bands = recipe.cmyk ? 4 : 3;
  std::vector<uint8_t> pixels(static_cast<size_t>(recipe.width) * recipe.height * bands);
  for (int y = 0; y < recipe.height; ++y) {
    for (int x = 0; x < recipe.width; ++x) {
      const Colour3& c =
          (x < recipe.width / 2 && y < recipe.height / 2) ? recipe.corner : recipe.rest;
      uint8_t* p = &pixels[(static_cast<size_t>(y) * recipe.width + x) * bands];
      if (recipe.cmyk) {
        // Plain complement, no black: enough for a colour check.
        for (int b = 0; b < 3; ++b)
          p[b] = static_cast<uint8_t>(255 - c[b]);
        p[3] = 0;
      } else {
        for (int b = 0; b < 3; ++b)
          p[b] = static_cast<uint8_t>(c[b]);
      }
    }
  }
  VipsImage* raw = vips_image_new_from_memory_copy(pixels.data(), pixels.size(), recipe.width,
                                                   recipe.height, bands, VIPS_FORMAT_UCHAR);
  VipsImage* image = nullptr;
  vips_copy(raw, &image, "interpretation",
            recipe.cmyk ? VIPS_INTERPRETATION_CMYK : VIPS_INTERPRETATION_sRGB, nullptr);
  g_object_unref(raw);
  if (recipe.p3) {
    VipsImage* p3 = nullptr;
    vips_icc_transform(image, &p3, "p3", "input_profile", "srgb", nullptr);
    g_object_unref(image);
    image = p3;
  }
  if (!blocks.exif.empty())
    vips_image_set_blob_copy(image, VIPS_META_EXIF_NAME, blocks.exif.data(), blocks.exif.size());
  if (!blocks.xmp.empty())
    vips_image_set_blob_copy(image, VIPS_META_XMP_NAME, blocks.xmp.data(), blocks.xmp.size());
  if (!blocks.iptc.empty())
    vips_image_set_blob_copy(image, VIPS_META_IPTC_NAME, blocks.iptc.data(), blocks.iptc.size());
  if (recipe.orientation != 0)
    vips_image_set_int(image, VIPS_META_ORIENTATION, recipe.orientation);
  // JPEG unless the recipe or the name says otherwise (.png, .webp, .tif, .heic, .avif).
  const size_t dot = path.rfind('.');
  const std::string suffix = dot == std::string::npos ? "" : path.substr(dot);
  const bool jpeg = suffix == ".jpg" || suffix == ".jpeg" || suffix == ".JPG" ||
                    suffix == ".JPEG" || suffix.empty();
  const int failed = recipe.gif ? vips_gifsave(image, path.c_str(), nullptr)
                     : jpeg     ? vips_jpegsave(image, path.c_str(), "Q", 95, "interlace",
                                            recipe.progressive ? TRUE : FALSE, nullptr)
                                : vips_image_write_to_file(image, path.c_str(), nullptr);
  g_object_unref(image);
  if (failed != 0)
    throw std::runtime_error("cannot write test photo " + path);
}

struct DecodedImage {
  int width = 0;
  int height = 0;
  int bands = 0;
  std::string loader;
  bool hasMetadata = false;  // EXIF, XMP or a colour profile
};

inline DecodedImage Decode(const std::string& path) {
  StartVipsForTests();
  DecodedImage out;
  VipsImage* image = vips_image_new_from_file(path.c_str(), nullptr);
  if (image == nullptr) {
    vips_error_clear();
    return out;
  }
  out.width = vips_image_get_width(image);
  out.height = vips_image_get_height(image);
  out.bands = vips_image_get_bands(image);
  const char* loader = nullptr;
  if (vips_image_get_string(image, VIPS_META_LOADER, &loader) == 0 && loader != nullptr)
    out.loader = loader;
  out.hasMetadata = vips_image_get_typeof(image, VIPS_META_EXIF_NAME) != 0 ||
                    vips_image_get_typeof(image, VIPS_META_XMP_NAME) != 0 ||
                    vips_image_get_typeof(image, VIPS_META_ICC_NAME) != 0;
  g_object_unref(image);
  return out;
}

// The colour at (x, y) of the image at `path`; {-1, -1, -1} when it cannot be read.
inline Colour3 PixelAt(const std::string& path, int x, int y) {
  StartVipsForTests();
  Colour3 out{-1, -1, -1};
  VipsImage* image = vips_image_new_from_file(path.c_str(), nullptr);
  if (image == nullptr) {
    vips_error_clear();
    return out;
  }
  double* values = nullptr;
  int n = 0;
  if (vips_getpoint(image, &values, &n, x, y, nullptr) == 0) {
    for (int b = 0; b < 3 && b < n; ++b)
      out[static_cast<size_t>(b)] = static_cast<int>(values[b]);
    g_free(values);
  }
  g_object_unref(image);
  return out;
}

// Near enough for colours that went through JPEG coding and a colour conversion.
inline bool Near(const Colour3& a, const Colour3& b) {
  for (size_t i = 0; i < 3; ++i) {
    if (a[i] - b[i] > 60 || b[i] - a[i] > 60)
      return false;
  }
  return true;
}

}  // namespace orv::test
