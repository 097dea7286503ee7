// What a photo says about itself: its size as shown, when it was taken, its caption and the
// camera's settings, read from the EXIF, XMP and IPTC blocks the photo carries. The readers
// take the blocks as bytes and trust nothing in them: offsets, counts and lengths are checked
// against the block, loops of offsets end, and a field that does not read is left unknown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/imaging/ImageHeader.h"

namespace orv {

// An EXIF rational; unknown while `den` is 0.
struct Rational {
  uint32_t num = 0;
  uint32_t den = 0;
  bool known() const { return den != 0; }
  double value() const { return den != 0 ? static_cast<double>(num) / den : 0.0; }
  friend bool operator==(const Rational&, const Rational&) = default;
};

struct PhotoFacts {
  ImageSize size;          // in pixels, as shown upright
  std::string dateTaken;   // "2024-05-01T14:03:22", empty when the photo does not say
  std::string timeOffset;  // "+02:00" when the photo records it
  std::string caption;     // UTF-8
  std::string make;
  std::string model;
  std::string lens;
  Rational exposureTime;  // seconds
  Rational fNumber;
  Rational focalLength;  // millimetres
  uint32_t iso = 0;      // 0 when unknown
  friend bool operator==(const PhotoFacts&, const PhotoFacts&) = default;
};

// The metadata blocks of a photo as its decoder found them.
struct PhotoMetadata {
  std::string exif;  // a TIFF structure, with or without the "Exif\0\0" before it
  std::string xmp;   // the XMP packet
  std::string iptc;  // IPTC datasets, bare or inside Photoshop's image resources
};

// The most of each block the readers look at; a larger one is read no further.
inline constexpr size_t kMostMetadataBytes = size_t{4} << 20;
// The most bytes a text fact keeps (a caption longer than this is cut at a character).
inline constexpr size_t kMostFactBytes = 2000;

// Fills what the EXIF block gives (everything but the size). The caption comes from EXIF
// ImageDescription, else XMP dc:description, else the IPTC caption.
void ReadFacts(const PhotoMetadata& metadata, PhotoFacts& facts);

// The single readers, for tests and fuzzing.
void ReadExifFacts(std::string_view exif, PhotoFacts& facts);
std::string XmpDescription(std::string_view xmp);
std::string IptcCaption(std::string_view iptc);

// "1/250", "2.5", "f/2.8", "35 mm", for showing.
std::string ExposureText(Rational exposure);
std::string FNumberText(Rational fNumber);
std::string FocalLengthText(Rational focalLength);

}  // namespace orv
