/*
 * Brings photos into one form in memory: pixels decoded, in sRGB and opaque. ScaledJpegImage
 * decodes with libjpeg when LibjpegReads finds that both libraries agree on the header, then wraps
 * the pixels through ImageOfPixels. InSrgb and OnWhite return either the pointer they were given
 * or a new image owned by `held`, so the caller keeps the input and the holder alive while using
 * the result.
 */
#include "core/imaging/VipsSteps.h"

#include <utility>

#include "core/imaging/DecodeLimits.h"

namespace orv {

namespace {

// The fields of the header are set already; the rest of the metadata is copied.
void* CopyMetadata(VipsImage* /*from*/, const char* name, GValue* value, void* to) {
  VipsImage* target = static_cast<VipsImage*>(to);
  // A field the target already has stays, so values set for the scaled pixels are not replaced by
  // those of `meta`.
  if (vips_image_get_typeof(target, name) == 0)
    vips_image_set(target, name, value);
  // Null tells vips_image_map to go on; any other pointer would end the walk early.
  return nullptr;
}

}  // namespace

bool LibjpegReads(VipsImage* meta, const PhotoHeader& facts) {
  // Two components also land in the sRGB case, so the test below has to exclude them itself.
  const VipsInterpretation expected = facts.components == 1   ? VIPS_INTERPRETATION_B_W
                                      : facts.components == 4 ? VIPS_INTERPRETATION_CMYK
                                                              : VIPS_INTERPRETATION_sRGB;
  return facts.components != 2 && vips_image_get_format(meta) == VIPS_FORMAT_UCHAR &&
         vips_image_get_coding(meta) == VIPS_CODING_NONE &&
         vips_image_get_interpretation(meta) == expected &&
         vips_image_get_bands(meta) == facts.components &&
         vips_image_get_width(meta) == facts.size.width &&
         vips_image_get_height(meta) == facts.size.height;
}

Status ImageOfPixels(const unsigned char* pixels, size_t size, ImageSize dims, int bands,
                     VipsImage* meta, VipsRef<VipsImage>& image, LibvipsTurn& turn) {
  VipsRef<VipsImage> memory(
      vips_image_new_from_memory(pixels, size, dims.width, dims.height, bands, VIPS_FORMAT_UCHAR));
  // The copy shares the pixels but has a header of its own to change, and it keeps a reference to
  // `memory`, which may therefore go at return.
  if (memory.get() == nullptr ||
      vips_copy(memory.get(), image.out(), "interpretation", vips_image_get_interpretation(meta),
                "xres", vips_image_get_xres(meta), "yres", vips_image_get_yres(meta),
                nullptr) != 0) {
    return turn.Failed();
  }
  vips_image_map(meta, CopyMetadata, image.get());
  return Ok();
}

Status ScaledJpegImage(int fd, VipsImage* meta, const PhotoHeader& facts, int scale, int maxScans,
                       ScaledJpeg& decoded, VipsRef<VipsImage>& image, LibvipsTurn& turn) {
  if (!LibjpegReads(meta, facts))
    return Ok();
  Result<ScaledJpeg> pixels =
      DecodeScaledJpeg(fd, scale, JpegDecodeLimits{maxScans, JpegLibraryBytes(facts, scale)});
  if (!pixels)
    return pixels.failure();
  decoded = std::move(*pixels);
  // `decoded` is filled by now while `image` is still empty, so a caller must test the image to
  // learn which decoder is to be used.
  if (decoded.bands != facts.components)
    return Ok();
  return ImageOfPixels(decoded.pixels.get(), decoded.bytes, {decoded.width, decoded.height},
                       decoded.bands, meta, image, turn);
}

Result<VipsImage*> InSrgb(VipsImage* image, VipsRef<VipsImage>& held, LibvipsTurn& turn) {
  const bool profiled = vips_image_get_typeof(image, VIPS_META_ICC_NAME) != 0;
  const bool cmyk = vips_image_get_interpretation(image) == VIPS_INTERPRETATION_CMYK;
  if (!profiled && !cmyk)
    return image;
  // An embedded profile comes first: a CMYK photo that has one does not use the built-in profile.
  const int failed =
      profiled ? vips_icc_transform(image, held.out(), "srgb", "embedded", TRUE, nullptr)
               : vips_icc_transform(image, held.out(), "srgb", "input_profile", "cmyk", nullptr);
  if (failed != 0)
    return turn.Failed();
  return held.get();
}

Result<VipsImage*> OnWhite(VipsImage* image, VipsRef<VipsImage>& held, LibvipsTurn& turn) {
  if (!vips_image_hasalpha(image))
    return image;
  VipsArrayDouble* white = vips_array_double_newv(1, 255.0);
  const int failed = vips_flatten(image, held.out(), "background", white, nullptr);
  // Released before the result is checked, so the failing path frees it too.
  vips_area_unref(VIPS_AREA(white));
  if (failed != 0)
    return turn.Failed();
  return held.get();
}

}  // namespace orv
