// The one narrow door to the image libraries: open a photo once, read its header and metadata,
// decode it once and encode a list of outputs from that decode. Everything else of imaging (the
// plan, the manifest, the facts, the job's threads) works without an image library, through
// this interface only.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/imaging/DecodeLimits.h"
#include "core/imaging/PhotoFacts.h"
#include "core/imaging/PhotoFormats.h"
#include "core/platform/Result.h"

namespace orv {

// One image to make from a photo: fitted inside `box` with the aspect kept, never enlarged,
// upright, in sRGB, without metadata.
struct CodecOutput {
  ImageSize box;
  int quality = 85;  // for the formats that take one
  OutputFormat format = OutputFormat::Jpeg;
};

struct EncodedOutput {
  std::string bytes;
  ImageSize size;
};

struct DecodedPhoto {
  const PhotoFormat* format = nullptr;  // what the photo's bytes are
  ImageSize size;                       // as shown upright
  PhotoMetadata metadata;
  std::vector<EncodedOutput> outputs;  // one per output asked for, in their order
};

class PhotoCodec {
 public:
  virtual ~PhotoCodec() = default;

  // Starts the library for the process (once) and sets how many threads it may use for each
  // image: with several photos in work at once, each gets its share of the cores.
  virtual void Start(int threadsPerImage) = 0;
  // Each thread that used the codec calls this before it ends.
  virtual void EndThread() = 0;

  // Whether the installed libraries read photos of `format`, and write `output`.
  virtual bool CanLoad(PhotoFormatId format) = 0;
  virtual bool CanSave(OutputFormat output) = 0;

  // Opens the photo at `path` once: its header and metadata, then, when outputs are asked
  // for, one decode at the shrink the largest of them allows, every output resized from that
  // decoded image. The failure gives the reason in words (the loader's own where it has one).
  // A photo over `limits` is refused from its header, before any pixel is decoded.
  virtual Result<DecodedPhoto> Make(const std::string& path, std::span<const CodecOutput> outputs,
                                    const DecodeLimits& limits) = 0;
};

// Why a photo of `format` is refused when the installed libraries cannot read that format.
inline Failure UnreadableFormat(const PhotoFormat& format) {
  const std::string name(format.name);
  return Fail(name + " photos cannot be read: the installed libvips has no " + name + " loader");
}

// The codec on libvips and libjpeg. Callable from many threads at once.
PhotoCodec& ImagingCodec();

}  // namespace orv
