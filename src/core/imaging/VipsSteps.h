// Steps every maker of images from photos takes on libvips: a JPEG decoded by libjpeg, scaled
// and within the limits, as a libvips image with its header's metadata; the conversion to
// sRGB; the flattening of transparency onto white.
#pragma once

#include <vips/vips.h>

#include "core/imaging/JpegDecoder.h"
#include "core/imaging/PhotoHeader.h"
#include "core/imaging/VipsPipeline.h"
#include "core/platform/Result.h"

namespace orv {

// Whether libjpeg decodes the JPEG whose header is `facts`, and whose header as libvips reads it
// is `meta`, as libvips would: grey, colour or CMYK, 8 bits, of the same size. Any other libvips
// decodes itself.
bool LibjpegReads(VipsImage* meta, const PhotoHeader& facts);

// Pixels in memory as the image `image`, with the interpretation, resolution and metadata of
// `meta` (the orientation and the colour profile above all). It reads the pixels where they
// are, and must be let go, with everything made of it, before they are.
Status ImageOfPixels(const unsigned char* pixels, size_t size, ImageSize dims, int bands,
                     VipsImage* meta, VipsRef<VipsImage>& image, LibvipsTurn& turn);

// The grey, colour or CMYK JPEG open on `fd`, whose header is `facts` and whose header as
// libvips reads it (with the metadata) is `meta`, decoded scaled by 1 / `scale` within
// `maxScans` and the memory its header allows, into `decoded`: the image returned reads its
// pixels from there, so `decoded` must outlive it and everything made of it. An empty image
// (and no failure) for a JPEG that libvips reads otherwise than libjpeg would, which libvips
// then decodes itself.
Status ScaledJpegImage(int fd, VipsImage* meta, const PhotoHeader& facts, int scale, int maxScans,
                       ScaledJpeg& decoded, VipsRef<VipsImage>& image, LibvipsTurn& turn);

// `image` in sRGB, held by `held` when it had to be converted: a photo that carries a profile
// is converted by that profile, a CMYK one without by the built-in CMYK profile; the pixels of
// any other are kept as they are, as a browser shows an untagged image.
Result<VipsImage*> InSrgb(VipsImage* image, VipsRef<VipsImage>& held, LibvipsTurn& turn);

// `image` with what was see-through made white, held by `held` when it had transparency.
Result<VipsImage*> OnWhite(VipsImage* image, VipsRef<VipsImage>& held, LibvipsTurn& turn);

}  // namespace orv
