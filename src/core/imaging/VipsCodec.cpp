// The codec on libvips, with libjpeg's scaled decode for grey and RGB JPEGs.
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

#include "core/imaging/JpegDecoder.h"
#include "core/imaging/PhotoCodec.h"
#include "core/imaging/Resample.h"
#include "core/imaging/Thumbnailer.h"
#include "core/platform/FileSystem.h"

namespace orv {

namespace {

// Building a resize compiles vector code with liborc, and letting its last reference go frees
// that code; liborc changes its list of code memory without a lock of its own, so two threads
// that free, or free and compile, at once corrupt the heap. Pipelines are built, and
// references let go, under this one lock; the work of a built pipeline runs side by side.
std::recursive_mutex& PipelineLock() {
  static std::recursive_mutex lock;
  return lock;
}

// Owns one reference to a GObject (image or source), let go under the pipeline lock.
template <typename T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* object) : object_(object) {}
  ~Ref() {
    if (object_ != nullptr) {
      const std::lock_guard<std::recursive_mutex> held(PipelineLock());
      g_object_unref(object_);
    }
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  T* get() const { return object_; }
  T** out() { return &object_; }

 private:
  T* object_ = nullptr;
};

// libvips keeps one error buffer for the whole process; it is read and emptied under this
// lock, so that a failure reports its own reason.
std::string TakeError(const char* fallback = "the image could not be decoded") {
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  std::string text = vips_error_buffer();
  vips_error_clear();
  // The last line is the closest to the cause.
  while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  const size_t lastLine = text.rfind('\n');
  if (lastLine != std::string::npos)
    text.erase(0, lastLine + 1);
  return text.empty() ? std::string(fallback) : text;
}

Failure VipsFailure(const char* fallback = "the image could not be decoded") {
  return Fail(TakeError(fallback));
}

// Whether the JPEG open on `fd` ends with its end-of-image marker after its coded data: libvips
// fills a photo cut short with grey, without an error, when it shrinks on load.
bool JpegIsWhole(int fd, off_t size) {
  unsigned char tail[2] = {0, 0};
  if (size >= 2 && ::pread(fd, tail, 2, size - 2) == 2 && tail[0] == 0xFF && tail[1] == 0xD9)
    return true;
  std::string bytes(static_cast<size_t>(size), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    got += static_cast<size_t>(n);
  }
  return !JpegIsCutShort(bytes);
}

// The fields of the header are set already; the rest of the metadata is copied.
void* CopyMetadata(VipsImage* /*from*/, const char* name, GValue* value, void* to) {
  VipsImage* target = static_cast<VipsImage*>(to);
  if (vips_image_get_typeof(target, name) == 0)
    vips_image_set(target, name, value);
  return nullptr;
}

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

// Whether libjpeg decodes the JPEG of this header itself: grey or RGB, 8 bits. Any other kind
// (CMYK, for one) libvips decodes.
bool DecodedByLibjpeg(VipsImage* header) {
  const VipsInterpretation interpretation = vips_image_get_interpretation(header);
  const int bands = vips_image_get_bands(header);
  return vips_image_get_format(header) == VIPS_FORMAT_UCHAR &&
         vips_image_get_coding(header) == VIPS_CODING_NONE &&
         ((bands == 3 && interpretation == VIPS_INTERPRETATION_sRGB) ||
          (bands == 1 && interpretation == VIPS_INTERPRETATION_B_W));
}

// Pixels in memory as an image with the header's interpretation, resolution and metadata
// (the orientation and the colour profile above all). With `borrow` the image reads the
// pixels where they are, and must be let go before they are.
Result<VipsImage*> ImageOf(const uint8_t* pixels, size_t size, ImageSize dims, int bands,
                           VipsImage* header, bool borrow = false) {
  Ref<VipsImage> memory(borrow
                            ? vips_image_new_from_memory(pixels, size, dims.width, dims.height,
                                                         bands, VIPS_FORMAT_UCHAR)
                            : vips_image_new_from_memory_copy(pixels, size, dims.width, dims.height,
                                                              bands, VIPS_FORMAT_UCHAR));
  VipsImage* image = nullptr;
  if (memory.get() == nullptr ||
      vips_copy(memory.get(), &image, "interpretation", vips_image_get_interpretation(header),
                "xres", vips_image_get_xres(header), "yres", vips_image_get_yres(header),
                nullptr) != 0) {
    return VipsFailure();
  }
  vips_image_map(header, CopyMetadata, image);
  return image;
}

// A grey or RGB JPEG decoded by libjpeg, scaled by 1 / `shrink` while it is decoded (in
// large reads, on this thread): nullopt (and no failure) when libjpeg leaves it to libvips.
Result<std::optional<ScaledJpeg>> DecodeByLibjpeg(int fd, VipsImage* header, int shrink) {
  if (!DecodedByLibjpeg(header))
    return std::optional<ScaledJpeg>();
  ScaledJpeg decoded;
  const Result<JpegDecodeStatus> status = DecodeScaledJpeg(fd, shrink, decoded);
  if (!status)
    return status.failure();
  if (*status == JpegDecodeStatus::Unsupported || decoded.bands != vips_image_get_bands(header))
    return std::optional<ScaledJpeg>();
  return std::optional<ScaledJpeg>(std::move(decoded));
}

// The photo decoded into memory, shrunk on load where its format can, so that every output
// is resized from the same pixels without decoding them again.
Result<VipsImage*> DecodeOnce(VipsSource* source, int fd, const PhotoFormat& format,
                              VipsImage* header, ImageSize box) {
  const int shrink = ShrinkOnLoad({vips_image_get_width(header), vips_image_get_height(header)},
                                  box, vips_image_get_orientation_swap(header) != 0);
  Ref<VipsImage> loaded;
  if (format.id == PhotoFormatId::Jpeg) {
    Result<std::optional<ScaledJpeg>> scaled = DecodeByLibjpeg(fd, header, shrink);
    if (!scaled)
      return std::move(scaled).failure();
    if (*scaled) {
      const ScaledJpeg& jpeg = **scaled;
      Result<VipsImage*> image = ImageOf(jpeg.pixels.data(), jpeg.pixels.size(),
                                         {jpeg.width, jpeg.height}, jpeg.bands, header);
      if (!image)
        return image;
      *loaded.out() = *image;
    } else {
      if (vips_source_rewind(source) != 0)
        return VipsFailure();
      *loaded.out() =
          vips_image_new_from_source(source, "", "shrink", shrink, "access", VIPS_ACCESS_SEQUENTIAL,
                                     "fail_on", VIPS_FAIL_ON_ERROR, nullptr);
    }
  } else {
    if (vips_source_rewind(source) != 0)
      return VipsFailure();
    if (format.id == PhotoFormatId::Webp && shrink > 1) {
      *loaded.out() = vips_image_new_from_source(source, "", "scale", 1.0 / shrink, "access",
                                                 VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                                 VIPS_FAIL_ON_ERROR, nullptr);
    } else {
      *loaded.out() = vips_image_new_from_source(source, "", "access", VIPS_ACCESS_SEQUENTIAL,
                                                 "fail_on", VIPS_FAIL_ON_ERROR, nullptr);
    }
  }
  if (loaded.get() == nullptr)
    return VipsFailure();
  VipsImage* memory = vips_image_copy_memory(loaded.get());
  if (memory == nullptr)
    return VipsFailure();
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
Result<EncodedOutput> Finish(VipsImage* image, const CodecOutput& output) {
  // Only a photo that carries a profile is converted to sRGB (by that profile), and a CMYK
  // photo without one by the built-in CMYK profile; the pixels of any other photo are kept as
  // they are, as a browser shows an untagged image.
  Ref<VipsImage> converted;
  const bool profiled = vips_image_get_typeof(image, VIPS_META_ICC_NAME) != 0;
  const bool cmyk = vips_image_get_interpretation(image) == VIPS_INTERPRETATION_CMYK;
  if (profiled || cmyk) {
    const int failed =
        profiled
            ? vips_icc_transform(image, converted.out(), "srgb", "embedded", TRUE, nullptr)
            : vips_icc_transform(image, converted.out(), "srgb", "input_profile", "cmyk", nullptr);
    if (failed != 0)
      return VipsFailure();
    image = converted.get();
  }
  const OutputFormatInfo& info = FormatInfo(output.format);
  Ref<VipsImage> flat;
  if (!info.keepsAlpha && vips_image_hasalpha(image)) {
    // What was see-through becomes white.
    VipsArrayDouble* white = vips_array_double_newv(1, 255.0);
    const int failed = vips_flatten(image, flat.out(), "background", white, nullptr);
    vips_area_unref(VIPS_AREA(white));
    if (failed != 0)
      return VipsFailure();
    image = flat.get();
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
    return VipsFailure("the image could not be encoded");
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
Result<EncodedOutput> Encode(VipsImage* decoded, const CodecOutput& output) {
  Ref<VipsImage> thumbnail;
  {
    const std::lock_guard<std::recursive_mutex> held(PipelineLock());
    if (vips_thumbnail_image(decoded, thumbnail.out(), output.box.width, "height",
                             output.box.height, "size", VIPS_SIZE_DOWN, nullptr) != 0)
      return VipsFailure();
  }
  return Finish(thumbnail.get(), output);
}

// Every output of a photo resized from the rows of one decode, as they come.
class OutputsFromRows : public JpegRowSink {
 public:
  OutputsFromRows(ImageSize stored, bool swapped, std::span<const CodecOutput> outputs)
      : stored_(stored), swapped_(swapped), outputs_(outputs) {}
  void Begin(int width, int height, int bands) override {
    for (const CodecOutput& output : outputs_) {
      const ImageSize box = swapped_ ? ImageSize{output.box.height, output.box.width} : output.box;
      const ImageSize fitted = FitInside(stored_, box);
      resizers_.push_back(std::make_unique<RowResizer>(
          width, height, bands, std::min(fitted.width, width), std::min(fitted.height, height)));
    }
  }
  void Row(const unsigned char* row) override {
    for (const std::unique_ptr<RowResizer>& resizer : resizers_)
      resizer->Push(row);
  }
  bool begun() const { return resizers_.size() == outputs_.size(); }
  PixelImage Take(size_t k) { return resizers_[k]->Take(); }

 private:
  ImageSize stored_;
  bool swapped_;
  std::span<const CodecOutput> outputs_;
  std::vector<std::unique_ptr<RowResizer>> resizers_;
};

// The outputs of a large JPEG (the largest of them less than a quarter of the photo's side
// away): libjpeg decodes it once at half or whole scale, and each row goes into the resize of
// every output as it is decoded, so the photo is never held whole; each output is then turned
// upright and finished. nullopt when libjpeg leaves the photo to libvips.
Result<std::optional<std::vector<EncodedOutput>>> EncodeFromEighths(
    int fd, VipsImage* header, int eighths, std::span<const CodecOutput> outputs) {
  if (!DecodedByLibjpeg(header))
    return std::optional<std::vector<EncodedOutput>>();
  const ImageSize stored{vips_image_get_width(header), vips_image_get_height(header)};
  OutputsFromRows rows(stored, vips_image_get_orientation_swap(header) != 0, outputs);
  const Result<JpegDecodeStatus> status = DecodeJpegRows(fd, eighths, rows);
  if (!status)
    return status.failure();
  if (*status == JpegDecodeStatus::Unsupported)
    return std::optional<std::vector<EncodedOutput>>();
  if (!rows.begun())
    return Fail("the image could not be decoded");
  std::vector<EncodedOutput> encoded;
  for (size_t k = 0; k < outputs.size(); ++k) {
    const PixelImage resized = rows.Take(k);
    // Borrowed: every image made from it is let go at the end of this turn, before it.
    Result<VipsImage*> image =
        ImageOf(resized.pixels.data(), resized.pixels.size(), {resized.width, resized.height},
                resized.bands, header, true);
    if (!image)
      return std::move(image).failure();
    Ref<VipsImage> unturned(*image);
    Ref<VipsImage> upright;
    if (vips_autorot(unturned.get(), upright.out(), nullptr) != 0)
      return VipsFailure();
    Result<EncodedOutput> finished = Finish(upright.get(), outputs[k]);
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
    return canSave_[static_cast<size_t>(id)];
  }

  Result<DecodedPhoto> Make(const std::string& path,
                            std::span<const CodecOutput> outputs) override {
    Probe();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
      return LastSystemFailure();
    const FdCloser closer(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
      return LastSystemFailure();
    if (!S_ISREG(st.st_mode))
      return Fail("not a regular file");
    if (st.st_size == 0)
      return Fail("the file is empty");
    FileBytes bytes(fd);
    const PhotoFormat* format = FormatOfBytes(bytes);
    // Only the loaders for what a gallery shows: a file named .jpg that holds something else
    // (a document, a vector drawing) is handed to no other decoder.
    if (format == nullptr)
      return Fail("not a photo of a known format (" + PhotoFormatList() + ")");
    if (!CanLoad(format->id))
      return Fail(std::string(format->name) + " photos cannot be read: the installed libvips " +
                  "has no " + std::string(format->name) + " loader");
    for (const CodecOutput& output : outputs) {
      if (!CanSave(output.format))
        return Fail(std::string(FormatInfo(output.format).name) +
                    " images cannot be written: the installed libvips has no encoder for them");
    }
    // A decompression bomb is refused from its header, before any pixel is decoded.
    if (const std::optional<ImageSize> stored = format->headerSize(bytes)) {
      if (uint64_t(stored->width) * uint64_t(stored->height) > kMostPhotoPixels)
        return TooLarge(*stored);
    }
    if (format->id == PhotoFormatId::Jpeg && !JpegIsWhole(fd, st.st_size))
      return Fail("the file is cut short (truncated)");

    Ref<VipsSource> source(vips_source_new_from_descriptor(fd));
    if (source.get() == nullptr)
      return VipsFailure();
    const char* loader = vips_foreign_find_load_source(source.get());
    if (loader == nullptr || std::string_view(loader) != format->loader) {
      TakeError();
      return Fail("not a " + std::string(format->name) + " image");
    }
    Ref<VipsImage> header(vips_image_new_from_source(source.get(), "", "access",
                                                     VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                                     VIPS_FAIL_ON_ERROR, nullptr));
    if (header.get() == nullptr)
      return VipsFailure();
    VipsImage* h = header.get();
    const ImageSize stored{vips_image_get_width(h), vips_image_get_height(h)};
    if (uint64_t(stored.width) * uint64_t(stored.height) > kMostPhotoPixels)
      return TooLarge(stored);
    DecodedPhoto photo;
    photo.format = format;
    photo.size = stored;
    if (vips_image_get_orientation_swap(h))
      std::swap(photo.size.width, photo.size.height);
    photo.metadata.exif = Blob(h, VIPS_META_EXIF_NAME);
    photo.metadata.xmp = Blob(h, VIPS_META_XMP_NAME);
    photo.metadata.iptc = Blob(h, VIPS_META_IPTC_NAME);
    if (outputs.empty())
      return photo;

    const ImageSize largest = LargestBox(outputs);
    const int eighths = EighthsOnLoad(stored, largest, vips_image_get_orientation_swap(h) != 0);
    if (format->id == PhotoFormatId::Jpeg && eighths != 0) {
      Result<std::optional<std::vector<EncodedOutput>>> fast =
          EncodeFromEighths(fd, h, eighths, outputs);
      if (!fast)
        return std::move(fast).failure();
      if (*fast) {
        photo.outputs = std::move(**fast);
        return photo;
      }
    }
    Result<VipsImage*> decoded = DecodeOnce(source.get(), fd, *format, h, largest);
    if (!decoded)
      return std::move(decoded).failure();
    Ref<VipsImage> pixels(*decoded);
    photo.outputs.reserve(outputs.size());
    for (const CodecOutput& output : outputs) {
      Result<EncodedOutput> encoded = Encode(pixels.get(), output);
      if (!encoded)
        return std::move(encoded).failure();
      photo.outputs.push_back(std::move(*encoded));
    }
    return photo;
  }

 private:
  static Failure TooLarge(ImageSize stored) {
    return Fail("the photo is too large to decode (" + std::to_string(stored.width) + " x " +
                std::to_string(stored.height) + " pixels)");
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
      // libheif may have been built without an AV1 encoder: only a try shows it. (Its
      // decoders come with it; a photo it still cannot decode fails with libheif's reason.)
      if (canSave_[static_cast<size_t>(OutputFormat::Avif)])
        canSave_[static_cast<size_t>(OutputFormat::Avif)] = AvifEncodes();
    });
  }

  // Encodes a tiny image as AVIF and reads it back.
  static bool AvifEncodes() {
    Ref<VipsImage> black;
    if (vips_black(black.out(), 16, 16, "bands", 3, nullptr) != 0) {
      TakeError();
      return false;
    }
    Ref<VipsImage> pixels;
    void* buffer = nullptr;
    size_t length = 0;
    if (vips_cast(black.get(), pixels.out(), VIPS_FORMAT_UCHAR, nullptr) != 0 ||
        vips_heifsave_buffer(pixels.get(), &buffer, &length, "compression",
                             VIPS_FOREIGN_HEIF_COMPRESSION_AV1, nullptr) != 0) {
      TakeError();
      return false;
    }
    Ref<VipsImage> back(vips_image_new_from_buffer(buffer, length, "", nullptr));
    double average = -1;
    const bool ok = back.get() != nullptr && vips_avg(back.get(), &average, nullptr) == 0;
    g_free(buffer);
    if (!ok)
      TakeError();
    return ok;
  }

  std::once_flag probed_;
  bool canLoad_[7] = {};
  bool canSave_[5] = {};
};

}  // namespace

PhotoCodec& ImagingCodec() {
  static VipsCodec codec;
  return codec;
}

}  // namespace orv
