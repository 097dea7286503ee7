// The one table of photo formats: for each, the suffixes of its files, how its header gives the
// size, the libvips loader accepted for it, the format its thumbnails are written in and what
// decoding it costs in memory. The plan, the loader check, the up-to-date check and the encoders
// all read it; no other code names a format by its suffix or its loader.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/imaging/PhotoHeader.h"

namespace orv {

// The formats images are written in. JPEG is what a web page shows everywhere; GIF, PNG and
// WebP are the thumbnails of photos in those formats; WebP and AVIF are smaller web copies.
enum class OutputFormat { Jpeg, Gif, Png, Webp, Avif };

struct PhotoFormat {
  PhotoFormatId id;
  std::string_view name;                       // "JPEG", as messages name it
  std::span<const std::string_view> suffixes;  // lower case, the first is the usual one
  // The size as stored, from the header alone.
  std::optional<ImageSize> (*headerSize)(ByteSource& bytes);
  // What the header says of the cost of a decode (and the size), for the decode limits.
  Result<PhotoHeader> (*readHeader)(ByteSource& bytes);
  // Whether the first bytes are this format's (AVIF and HEIC share a container: the brand
  // tells them apart).
  bool (*matches)(ByteSource& bytes);
  std::string_view loader;  // the libvips loader (its nickname) accepted for these files
  // What a thumbnail of such a photo is written as, with the photo's own name when that is its
  // own format, else with the output format's suffix.
  OutputFormat thumbnailFormat;
  // Bytes a decode holds per pixel: of the photo when the format cannot shrink while it
  // decodes, of the shrunk image when it can (JPEG, WebP); DecodeLimits.h reckons JPEG, GIF,
  // PNG and WebP from their headers, more closely.
  size_t decodeBytesPerPixel;
  bool shrinksOnLoad;
};

struct OutputFormatInfo {
  OutputFormat id;
  std::string_view name;    // "JPEG"
  std::string_view suffix;  // ".jpg"
  std::string_view saver;   // the libvips saver (its nickname)
  PhotoFormatId readAs;     // the photo format whose header reader reads its header
  bool hasQuality;          // takes a quality from 1 to 100
  bool keepsAlpha;          // transparency survives; else it is flattened onto white
  // Whether a file of `fileSize` bytes in this format holds all the data its header promises:
  // false for one that ends early (cut by a full disk, a crash, a copy that stopped).
  bool (*endsWhole)(ByteSource& bytes, uint64_t fileSize);
};

// Every photo format, in the order help texts list them.
std::span<const PhotoFormat> PhotoFormats();
std::span<const OutputFormatInfo> OutputFormats();

const PhotoFormat& FormatInfo(PhotoFormatId id);
const OutputFormatInfo& FormatInfo(OutputFormat id);

// The format whose suffix ends `name` (any case), or nullptr.
const PhotoFormat* FormatOfName(std::string_view name);
// The format whose signature the bytes begin with, or nullptr.
const PhotoFormat* FormatOfBytes(ByteSource& bytes);
// The output format named `name` ("jpeg", "jpg", "webp", "avif", "png", "gif"; any case).
std::optional<OutputFormat> OutputFormatNamed(std::string_view name);

// "JPEG (.jpg, .jpeg, .jpe), GIF (.gif), ...": for help texts.
std::string PhotoFormatList();

// The stored size, by the format whose signature the bytes carry; nullopt for bytes of no
// format of the table.
std::optional<ImageSize> HeaderSize(ByteSource& bytes);
// The header, by the format whose signature the bytes carry; fails for bytes of no format of
// the table and for a header that is damaged or cut short.
Result<PhotoHeader> ReadPhotoHeader(ByteSource& bytes);
// The same for the regular file at `path` (not a FIFO or a device).
std::optional<ImageSize> ReadHeaderSize(const std::string& path);

// The name of the thumbnail of the photo `photoName` with `prefix`: prefix + the photo's name
// when the thumbnail is written in the photo's own format, else with the suffix of the format it
// is written in ("IMG_1.HEIC" gives "tn_IMG_1.jpg").
std::string ThumbnailName(const PhotoFormat& format, std::string_view prefix,
                          std::string_view photoName);

// The factor a photo of `stored` size is shrunk by while it is decoded, for outputs that fit
// inside `box` (turned a quarter when `swapped`): as far as leaves at least a halving to the
// resize after it, which smooths what the block scaling left. 1, 2, 4 or 8.
int ShrinkOnLoad(ImageSize stored, ImageSize box, bool swapped);

// For the outputs of a JPEG whose largest fits inside `box`: the scale in eighths libjpeg
// decodes it at, 1, 2, 4 or 8. Where the largest output is nine or more times smaller than
// the photo, 1 (an eighth); from four times on, the scale of ShrinkOnLoad; below, 4 (half) or
// 8 (whole), the smaller that still leaves the largest output its full size.
int EighthsOnLoad(ImageSize stored, ImageSize box, bool swapped);

// The size of a photo of `stored` size fitted inside `box` with the aspect kept and never
// enlarged: one side fills the box, unless the photo is smaller.
ImageSize FitInside(ImageSize stored, ImageSize box);

}  // namespace orv
