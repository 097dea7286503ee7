// The codec on libvips, with libjpeg's scaled decode for grey, colour and CMYK JPEGs. Photos are
// judged by their headers against the decode limits before any pixel is decoded; pipelines are
// built and let go one at a time, and each failure's reason is its own (VipsPipeline.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "core/imaging/DecodeLimits.h"
#include "core/imaging/ImagingFiles.h"
#include "core/imaging/JpegDecoder.h"
#include "core/imaging/JpegEncoder.h"
#include "core/imaging/PhotoCodec.h"
#include "core/imaging/Resample.h"
#include "core/imaging/Thumbnailer.h"
#include "core/imaging/VipsPipeline.h"
#include "core/imaging/VipsSteps.h"
#include "core/platform/FileSystem.h"

namespace orv {

namespace {

std::string Blob(VipsImage* image, const char* name) {
  const void* data = nullptr;
  size_t length = 0;
  if (vips_image_get_typeof(image, name) == 0 ||
      vips_image_get_blob(image, name, &data, &length) != 0 || data == nullptr)
    return {};
  return std::string(static_cast<const char*>(data), std::min(length, kMostMetadataBytes));
}

// The box that holds every output's box: the largest output decides how far the decode may
// shrink.
ImageSize LargestBox(std::span<const CodecOutput> outputs) {
  ImageSize box{1, 1};
  for (const CodecOutput& output : outputs) {
    box.width = std::max(box.width, output.box.width);
    box.height = std::max(box.height, output.box.height);
  }
  return box;
}

// The photo decoded into memory by libvips, shrunk on load where its format can, so that
// every output is resized from the same pixels without decoding them again: every format but
// the JPEGs libjpeg reads (EncodeFromEighths).
Result<VipsImage*> DecodeOnce(VipsSource* source, const PhotoHeader& facts, VipsImage* header,
                              ImageSize box, LibvipsTurn& turn) {
  const int shrink = ShrinkOnLoad({vips_image_get_width(header), vips_image_get_height(header)},
                                  box, vips_image_get_orientation_swap(header) != 0);
  VipsRef<VipsImage> loaded;
  if (vips_source_rewind(source) != 0)
    return turn.Failed();
  {
    const PipelineBuild build;
    if (facts.format == PhotoFormatId::Jpeg) {
      *loaded.out() =
          vips_image_new_from_source(source, "", "shrink", shrink, "access", VIPS_ACCESS_SEQUENTIAL,
                                     "fail_on", VIPS_FAIL_ON_ERROR, nullptr);
    } else if (facts.format == PhotoFormatId::Webp && shrink > 1) {
      *loaded.out() = vips_image_new_from_source(source, "", "scale", 1.0 / shrink, "access",
                                                 VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                                 VIPS_FAIL_ON_ERROR, nullptr);
    } else {
      *loaded.out() = vips_image_new_from_source(source, "", "access", VIPS_ACCESS_SEQUENTIAL,
                                                 "fail_on", VIPS_FAIL_ON_ERROR, nullptr);
    }
  }
  if (loaded.get() == nullptr)
    return turn.Failed();
  VipsImage* memory = vips_image_copy_memory(loaded.get());
  if (memory == nullptr)
    return turn.Failed();
  return memory;
}

// libvips 8.14's WebP saver writes an EXIF chunk of its own (the resolution, the size) even
// when told to strip: the chunks of metadata are taken out of the container, and the extended
// header's flags for them cleared.
void StripWebpMetadata(std::string& webp) {
  if (webp.size() < 12 || webp.compare(0, 4, "RIFF") != 0 || webp.compare(8, 4, "WEBP") != 0)
    return;
  std::string out = webp.substr(0, 12);
  size_t at = 12;
  while (at + 8 <= webp.size()) {
    const size_t length = static_cast<unsigned char>(webp[at + 4]) |
                          (static_cast<unsigned char>(webp[at + 5]) << 8) |
                          (static_cast<unsigned char>(webp[at + 6]) << 16) |
                          (size_t{static_cast<unsigned char>(webp[at + 7])} << 24);
    const size_t whole = 8 + length + (length & 1);
    if (whole > webp.size() - at)
      return;  // not a container this knows: left as it is
    const std::string_view type(webp.data() + at, 4);
    if (type != "EXIF" && type != "XMP ")
      out.append(webp, at, whole);
    at += whole;
  }
  if (out.size() >= 21 && out.compare(12, 4, "VP8X") == 0)
    out[20] = static_cast<char>(out[20] & ~0x0C);
  const size_t riff = out.size() - 8;
  for (int k = 0; k < 4; ++k)
    out[4 + k] = static_cast<char>((riff >> (8 * k)) & 0xFF);
  webp = std::move(out);
}

// The output, resized already and upright: in sRGB, flattened where the format has no
// transparency, encoded without metadata.
Result<EncodedOutput> Finish(VipsImage* resized, const CodecOutput& output, LibvipsTurn& turn) {
  VipsRef<VipsImage> converted;
  Result<VipsImage*> inSrgb = InSrgb(resized, converted, turn);
  if (!inSrgb)
    return inSrgb.failure();
  VipsImage* image = *inSrgb;
  VipsRef<VipsImage> flat;
  if (!FormatInfo(output.format).keepsAlpha) {
    Result<VipsImage*> onWhite = OnWhite(image, flat, turn);
    if (!onWhite)
      return onWhite.failure();
    image = *onWhite;
  }
  void* buffer = nullptr;
  size_t length = 0;
  int failed = 0;
  switch (output.format) {
    case OutputFormat::Jpeg:
      failed = vips_jpegsave_buffer(image, &buffer, &length, "Q", output.quality, "strip", TRUE,
                                    nullptr);
      break;
    case OutputFormat::Gif:
      failed = vips_gifsave_buffer(image, &buffer, &length, "strip", TRUE, nullptr);
      break;
    case OutputFormat::Png:
      failed = vips_pngsave_buffer(image, &buffer, &length, "strip", TRUE, nullptr);
      break;
    case OutputFormat::Webp:
      failed = vips_webpsave_buffer(image, &buffer, &length, "Q", output.quality, "strip", TRUE,
                                    nullptr);
      break;
    case OutputFormat::Avif:
      failed = vips_heifsave_buffer(image, &buffer, &length, "Q", output.quality, "compression",
                                    VIPS_FOREIGN_HEIF_COMPRESSION_AV1, "strip", TRUE, nullptr);
      break;
  }
  if (failed != 0)
    return turn.Failed("the image could not be encoded");
  EncodedOutput encoded;
  encoded.bytes.assign(static_cast<const char*>(buffer), length);
  if (output.format == OutputFormat::Webp)
    StripWebpMetadata(encoded.bytes);
  encoded.size = {vips_image_get_width(image), vips_image_get_height(image)};
  g_free(buffer);
  return encoded;
}

// One output from the photo decoded by libvips: resized by libvips (Lanczos after a box
// shrink) and turned upright, then finished.
Result<EncodedOutput> Encode(VipsImage* decoded, const CodecOutput& output, LibvipsTurn& turn) {
  VipsRef<VipsImage> thumbnail;
  {
    const PipelineBuild build;
    if (vips_thumbnail_image(decoded, thumbnail.out(), output.box.width, "height",
                             output.box.height, "size", VIPS_SIZE_DOWN, nullptr) != 0)
      return turn.Failed();
  }
  return Finish(thumbnail.get(), output, turn);
}

// One output's rows encoded as a JPEG as they are made.
class EncodedRows : public ResizedRowSink {
 public:
  Status Begin(int width, int height, int bands, int quality) {
    size_ = {width, height};
    status_ = encoder_.Begin(width, height, bands, quality);
    return status_;
  }
  void Row(const uint8_t* row) override {
    if (status_)
      status_ = encoder_.Row(row);
  }
  Result<EncodedOutput> Finish() {
    if (!status_)
      return status_.failure();
    Result<std::string> bytes = encoder_.Finish();
    if (!bytes)
      return std::move(bytes).failure();
    return EncodedOutput{std::move(*bytes), size_};
  }

 private:
  JpegRowEncoder encoder_;
  Status status_;
  ImageSize size_;
};

// A JPEG of the image, encoded by libjpeg.
Result<EncodedOutput> EncodeJpeg(const PixelImage& image, int quality) {
  EncodedRows rows;
  if (Status begun = rows.Begin(image.width, image.height, image.bands, quality); !begun)
    return std::move(begun).failure();
  const size_t stride = static_cast<size_t>(image.width) * static_cast<size_t>(image.bands);
  for (int y = 0; y < image.height; ++y)
    rows.Row(&image.pixels[static_cast<size_t>(y) * stride]);
  return rows.Finish();
}

// Every output of a photo resized from the rows of one decode, as they come. An output small
// enough that alone it would be decoded at an eighth is resized from the block means of the
// rows (one box shared by all such outputs), as from that decode. Where `direct` allows, a
// JPEG output is encoded row by row as well, so that it is never held whole.
class OutputsFromRows : public JpegRowSink {
 public:
  OutputsFromRows(ImageSize stored, bool swapped, int eighths, bool direct,
                  std::span<const CodecOutput> outputs)
      : stored_(stored), swapped_(swapped), eighths_(eighths), direct_(direct), outputs_(outputs) {}
  void Begin(int width, int height, int bands) override {
    for (const CodecOutput& output : outputs_) {
      const bool small = eighths_ > 1 && EighthsOnLoad(stored_, output.box, swapped_) == 1;
      if (small && box_ == nullptr)
        box_ = std::make_unique<RowBox>(width, height, bands, eighths_, boxed_);
      const int inWidth = small ? box_->width() : width;
      const int inHeight = small ? box_->height() : height;
      const ImageSize box = swapped_ ? ImageSize{output.box.height, output.box.width} : output.box;
      const ImageSize fitted = FitInside(stored_, box);
      const int w = std::min(fitted.width, inWidth);
      const int h = std::min(fitted.height, inHeight);
      std::unique_ptr<EncodedRows> encoded;
      if (direct_ && output.format == OutputFormat::Jpeg && (bands == 1 || bands == 3)) {
        encoded = std::make_unique<EncodedRows>();
        // A failure is kept, and given when the output is asked for.
        (void)encoded->Begin(w, h, bands, output.quality);
      }
      resizers_.push_back(
          std::make_unique<RowResizer>(inWidth, inHeight, bands, w, h, encoded.get()));
      (small ? boxed_ : whole_).to.push_back(resizers_.back().get());
      encoded_.push_back(std::move(encoded));
    }
  }
  void Row(const unsigned char* row) override {
    whole_.Row(row);
    if (box_ != nullptr)
      box_->Row(row);
  }
  bool begun() const { return resizers_.size() == outputs_.size(); }
  // The output encoded already, or nullptr: then its pixels are taken.
  EncodedRows* Encoded(size_t k) { return encoded_[k].get(); }
  PixelImage Take(size_t k) { return resizers_[k]->Take(); }

 private:
  // Rows handed to several resizes.
  struct Resizes : ResizedRowSink {
    std::vector<RowResizer*> to;
    void Row(const uint8_t* row) override {
      for (RowResizer* resizer : to)
        resizer->Push(row);
    }
  };

  ImageSize stored_;
  bool swapped_;
  int eighths_;
  bool direct_;
  std::span<const CodecOutput> outputs_;
  std::vector<std::unique_ptr<RowResizer>> resizers_;
  std::vector<std::unique_ptr<EncodedRows>> encoded_;
  Resizes whole_;
  Resizes boxed_;
  std::unique_ptr<RowBox> box_;
};

// The outputs of a JPEG: libjpeg decodes it once at the scale its largest output allows, and
// each row goes into the resize of every output as it is decoded, so the photo is never held
// whole. A photo that is untagged sRGB or grey has its JPEG outputs encoded by libjpeg: as
// their rows come where it is upright as stored, else once turned upright; any other output
// is turned upright and finished on libvips. nullopt when libjpeg leaves the photo to libvips.
Result<std::optional<std::vector<EncodedOutput>>> EncodeFromEighths(
    int fd, VipsImage* header, const PhotoHeader& facts, int eighths,
    std::span<const CodecOutput> outputs, const DecodeLimits& limits, LibvipsTurn& turn) {
  if (!LibjpegReads(header, facts))
    return std::optional<std::vector<EncodedOutput>>();
  const ImageSize stored{vips_image_get_width(header), vips_image_get_height(header)};
  const bool untagged = vips_image_get_typeof(header, VIPS_META_ICC_NAME) == 0;
  const int orientation = vips_image_get_orientation(header);
  OutputsFromRows rows(stored, vips_image_get_orientation_swap(header) != 0, eighths,
                       untagged && orientation == 1, outputs);
  if (Status decoded = DecodeJpegRows(
          fd, eighths, rows, JpegDecodeLimits{limits.maxScans, JpegLibraryBytes(facts, 1)});
      !decoded) {
    return std::move(decoded).failure();
  }
  if (!rows.begun())
    return Fail("the image could not be decoded");
  std::vector<EncodedOutput> encoded;
  for (size_t k = 0; k < outputs.size(); ++k) {
    if (EncodedRows* done = rows.Encoded(k)) {
      Result<EncodedOutput> finished = done->Finish();
      if (!finished)
        return std::move(finished).failure();
      encoded.push_back(std::move(*finished));
      continue;
    }
    // Outlives every image made from it, let go at the end of this turn of the loop.
    const PixelImage resized = rows.Take(k);
    if (untagged && outputs[k].format == OutputFormat::Jpeg &&
        (resized.bands == 1 || resized.bands == 3)) {
      Result<EncodedOutput> finished =
          EncodeJpeg(Upright(resized, orientation), outputs[k].quality);
      if (!finished)
        return std::move(finished).failure();
      encoded.push_back(std::move(*finished));
      continue;
    }
    VipsRef<VipsImage> unturned;
    if (Status made =
            ImageOfPixels(resized.pixels.data(), resized.pixels.size(),
                          {resized.width, resized.height}, resized.bands, header, unturned, turn);
        !made) {
      return std::move(made).failure();
    }
    VipsRef<VipsImage> upright;
    {
      const PipelineBuild build;
      if (vips_autorot(unturned.get(), upright.out(), nullptr) != 0)
        return turn.Failed();
    }
    Result<EncodedOutput> finished = Finish(upright.get(), outputs[k], turn);
    if (!finished)
      return std::move(finished).failure();
    encoded.push_back(std::move(*finished));
  }
  return std::optional<std::vector<EncodedOutput>>(std::move(encoded));
}

bool HasOperation(std::string_view nickname) {
  return vips_type_find("VipsOperation", std::string(nickname).c_str()) != 0;
}

class VipsCodec : public PhotoCodec {
 public:
  void Start(int threadsPerImage) override { StartImaging(threadsPerImage); }
  void EndThread() override { EndImagingThread(); }

  bool CanLoad(PhotoFormatId id) override {
    Probe();
    return canLoad_[static_cast<size_t>(id)];
  }
  bool CanSave(OutputFormat id) override {
    Probe();
    // libheif may have been built without an AV1 encoder: only a try shows it, and a try
    // takes a while, so it is made when an AVIF output is first asked for. (Its decoders come
    // with it; a photo it still cannot decode fails with libheif's reason.)
    if (id == OutputFormat::Avif) {
      std::call_once(avifProbed_, [this] {
        const size_t avif = static_cast<size_t>(OutputFormat::Avif);
        canSave_[avif] = canSave_[avif] && AvifEncodes();
      });
    }
    return canSave_[static_cast<size_t>(id)];
  }

  Result<DecodedPhoto> Make(const std::string& path, std::span<const CodecOutput> outputs,
                            const DecodeLimits& limits) override {
    Probe();
    const Result<int> fd = OpenPhoto(path);
    if (!fd)
      return fd.failure();
    const FdCloser closer(*fd);
    FileBytes bytes(*fd);
    const PhotoFormat* format = FormatOfBytes(bytes);
    // Only the loaders for what a gallery shows: a file named .jpg that holds something else
    // (a document, a vector drawing) is handed to no other decoder.
    if (format == nullptr)
      return Fail("not a photo of a known format (" + PhotoFormatList() + ")");
    if (!CanLoad(format->id))
      return UnreadableFormat(*format);
    for (const CodecOutput& output : outputs) {
      if (!CanSave(output.format))
        return Fail(std::string(FormatInfo(output.format).name) +
                    " images cannot be written: the installed libvips has no encoder for them");
    }
    // A decompression bomb is refused from its header, before any pixel is decoded.
    const Result<PhotoHeader> facts = ReadHeaderWithinLimits(bytes, limits);
    if (!facts)
      return facts.failure();
    if (!outputs.empty()) {
      if (Status fits = CheckDecodeMemory(PhotoDecodeMemory(*facts, LargestBox(outputs))); !fits)
        return std::move(fits).failure();
    }
    {
      LibvipsTurn shared(false);
      Result<DecodedPhoto> photo = Decode(*fd, *format, *facts, outputs, limits, shared);
      if (!shared.mustAsk())
        return photo;
    }
    LibvipsTurn alone(true);
    return Decode(*fd, *format, *facts, outputs, limits, alone);
  }

 private:
  // One attempt at the photo, in `turn`.
  static Result<DecodedPhoto> Decode(int fd, const PhotoFormat& format, const PhotoHeader& facts,
                                     std::span<const CodecOutput> outputs,
                                     const DecodeLimits& limits, LibvipsTurn& turn) {
    // The source reads from where the shared offset stands, which an earlier source moved.
    if (::lseek(fd, 0, SEEK_SET) != 0)
      return LastSystemFailure();
    VipsRef<VipsSource> source(vips_source_new_from_descriptor(fd));
    if (source.get() == nullptr)
      return turn.Failed();
    const char* loader = vips_foreign_find_load_source(source.get());
    if (loader == nullptr || std::string_view(loader) != format.loader) {
      vips_error_clear();
      return Fail("not a " + std::string(format.name) + " image");
    }
    VipsRef<VipsImage> header;
    {
      const PipelineBuild build;
      *header.out() = vips_image_new_from_source(source.get(), "", "access", VIPS_ACCESS_SEQUENTIAL,
                                                 "fail_on", VIPS_FAIL_ON_ERROR, nullptr);
    }
    if (header.get() == nullptr)
      return turn.Failed();
    VipsImage* h = header.get();
    const ImageSize stored{vips_image_get_width(h), vips_image_get_height(h)};
    // What libvips found is held to the same limit as what the header said.
    PhotoHeader asLoaded = facts;
    asLoaded.size = asLoaded.canvas = stored;
    if (Status within = CheckDecodeLimits(asLoaded, limits); !within)
      return std::move(within).failure();
    DecodedPhoto photo;
    photo.format = &format;
    photo.size = stored;
    if (vips_image_get_orientation_swap(h))
      std::swap(photo.size.width, photo.size.height);
    photo.metadata.exif = Blob(h, VIPS_META_EXIF_NAME);
    photo.metadata.xmp = Blob(h, VIPS_META_XMP_NAME);
    photo.metadata.iptc = Blob(h, VIPS_META_IPTC_NAME);
    if (outputs.empty())
      return photo;

    const ImageSize largest = LargestBox(outputs);
    if (facts.format == PhotoFormatId::Jpeg) {
      const int eighths = EighthsOnLoad(stored, largest, vips_image_get_orientation_swap(h) != 0);
      Result<std::optional<std::vector<EncodedOutput>>> fast =
          EncodeFromEighths(fd, h, facts, eighths, outputs, limits, turn);
      if (!fast)
        return std::move(fast).failure();
      if (*fast) {
        photo.outputs = std::move(**fast);
        return photo;
      }
    }
    Result<VipsImage*> decoded = DecodeOnce(source.get(), facts, h, largest, turn);
    if (!decoded)
      return std::move(decoded).failure();
    VipsRef<VipsImage> pixels(*decoded);
    photo.outputs.reserve(outputs.size());
    for (const CodecOutput& output : outputs) {
      Result<EncodedOutput> encoded = Encode(pixels.get(), output, turn);
      if (!encoded)
        return std::move(encoded).failure();
      photo.outputs.push_back(std::move(*encoded));
    }
    return photo;
  }

  // Which loaders and savers the installed libvips has, found once.
  void Probe() {
    std::call_once(probed_, [this] {
      StartImaging(1);
      for (const PhotoFormat& format : PhotoFormats()) {
        const GType type = vips_type_find("VipsForeignLoad", std::string(format.loader).c_str());
        canLoad_[static_cast<size_t>(format.id)] = type != 0;
      }
      for (const OutputFormatInfo& output : OutputFormats())
        canSave_[static_cast<size_t>(output.id)] = HasOperation(output.saver);
    });
  }

  // Encodes a tiny image as AVIF and reads it back.
  static bool AvifEncodes() {
    VipsRef<VipsImage> black;
    if (vips_black(black.out(), 16, 16, "bands", 3, nullptr) != 0) {
      vips_error_clear();
      return false;
    }
    VipsRef<VipsImage> pixels;
    void* buffer = nullptr;
    size_t length = 0;
    if (vips_cast(black.get(), pixels.out(), VIPS_FORMAT_UCHAR, nullptr) != 0 ||
        vips_heifsave_buffer(pixels.get(), &buffer, &length, "compression",
                             VIPS_FOREIGN_HEIF_COMPRESSION_AV1, nullptr) != 0) {
      vips_error_clear();
      return false;
    }
    VipsRef<VipsImage> back(vips_image_new_from_buffer(buffer, length, "", nullptr));
    double average = -1;
    const bool ok = back.get() != nullptr && vips_avg(back.get(), &average, nullptr) == 0;
    g_free(buffer);
    if (!ok)
      vips_error_clear();
    return ok;
  }

  std::once_flag probed_;
  std::once_flag avifProbed_;
  bool canLoad_[7] = {};
  bool canSave_[5] = {};
};

}  // namespace

PhotoCodec& ImagingCodec() {
  static VipsCodec codec;
  return codec;
}

}  // namespace orv
