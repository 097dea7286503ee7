#include "core/imaging/Thumbnailer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "core/imaging/DecodeLimits.h"
#include "core/imaging/JpegDecoder.h"
#include "core/imaging/PhotoFormats.h"
#include "core/imaging/VipsPipeline.h"
#include "core/platform/FileSystem.h"

namespace orv {

namespace {

void IgnoreLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// The fields of the header are set already; the rest of the metadata is copied.
void* CopyMetadata(VipsImage* /*from*/, const char* name, GValue* value, void* to) {
  VipsImage* target = static_cast<VipsImage*>(to);
  if (vips_image_get_typeof(target, name) == 0)
    vips_image_set(target, name, value);
  return nullptr;
}

// The photo as a libvips source on `fd`, from its first byte.
Result<void> NewSource(int fd, VipsRef<VipsSource>& source, LibvipsTurn& turn) {
  // The source reads from where the shared offset stands, which an earlier source moved.
  if (::lseek(fd, 0, SEEK_SET) != 0)
    return LastSystemFailure();
  *source.out() = vips_source_new_from_descriptor(fd);
  if (source.get() == nullptr)
    return turn.Failed();
  return Ok();
}

// The thumbnail pipeline of a grey, colour or CMYK JPEG: libvips reads the header and the
// metadata, libjpeg decodes the pixels scaled down (in large reads, on this thread, within
// the limits) into `decoded`, which the pipeline reads from and must outlive, and libvips
// makes the thumbnail of those. An empty `thumbnail` when libvips reads the JPEG otherwise
// than libjpeg would, for libvips to make it.
Status ThumbnailOfJpeg(int fd, VipsSource* source, const PhotoHeader& header,
                       const ThumbnailSpec& spec, ScaledJpeg& decoded,
                       VipsRef<VipsImage>& thumbnail, LibvipsTurn& turn) {
  VipsRef<VipsImage> meta(vips_image_new_from_source(source, "", "access", VIPS_ACCESS_SEQUENTIAL,
                                                     "fail_on", VIPS_FAIL_ON_ERROR, nullptr));
  if (meta.get() == nullptr)
    return turn.Failed();
  VipsImage* h = meta.get();
  const VipsInterpretation interpretation = vips_image_get_interpretation(h);
  const int bands = vips_image_get_bands(h);
  const VipsInterpretation expected = header.components == 1   ? VIPS_INTERPRETATION_B_W
                                      : header.components == 4 ? VIPS_INTERPRETATION_CMYK
                                                               : VIPS_INTERPRETATION_sRGB;
  if (vips_image_get_format(h) != VIPS_FORMAT_UCHAR ||
      vips_image_get_coding(h) != VIPS_CODING_NONE || interpretation != expected ||
      bands != (header.components == 1 ? 1 : header.components) ||
      vips_image_get_width(h) != header.size.width ||
      vips_image_get_height(h) != header.size.height) {
    return Ok();
  }
  const int scale = ShrinkOnLoad(header.size, spec.box, vips_image_get_orientation_swap(h) != 0);
  Result<ScaledJpeg> pixels =
      DecodeScaledJpeg(fd, scale, JpegDecodeLimits{spec.maxScans, JpegLibraryBytes(header, scale)});
  if (!pixels)
    return pixels.failure();
  decoded = std::move(*pixels);
  if (decoded.bands != bands)
    return Ok();
  VipsRef<VipsImage> memory(vips_image_new_from_memory(decoded.pixels.get(), decoded.bytes,
                                                       decoded.width, decoded.height, bands,
                                                       VIPS_FORMAT_UCHAR));
  VipsRef<VipsImage> shrunk;
  if (memory.get() == nullptr ||
      vips_copy(memory.get(), shrunk.out(), "interpretation", interpretation, "xres",
                vips_image_get_xres(h), "yres", vips_image_get_yres(h), nullptr) != 0) {
    return turn.Failed();
  }
  vips_image_map(h, CopyMetadata, shrunk.get());
  const PipelineBuild build;
  if (vips_thumbnail_image(shrunk.get(), thumbnail.out(), spec.box.width, "height", spec.box.height,
                           "size", VIPS_SIZE_DOWN, nullptr) != 0) {
    return turn.Failed();
  }
  return Ok();
}

// One attempt at the thumbnail, in `turn`.
Result<std::string> Make(int fd, const PhotoHeader& header, const ThumbnailSpec& spec,
                         LibvipsTurn& turn) {
  // The decoded pixels outlive every part of the pipeline that reads them.
  ScaledJpeg decoded;
  VipsRef<VipsSource> source;
  if (Status opened = NewSource(fd, source, turn); !opened)
    return opened.failure();
  // Only the loaders for what a gallery shows; a file named .jpg that holds something else
  // (a document, a vector drawing) is not handed to any other decoder.
  const char* loader = vips_foreign_find_load_source(source.get());
  if (loader == nullptr || FormatInfo(header.format).loader != loader) {
    vips_error_clear();
    return Fail("not a JPEG or GIF image");
  }
  VipsRef<VipsImage> thumbnail;
  if (header.format == PhotoFormatId::Jpeg && header.components != 2) {
    if (Status made = ThumbnailOfJpeg(fd, source.get(), header, spec, decoded, thumbnail, turn);
        !made) {
      return made.failure();
    }
  }
  if (thumbnail.get() == nullptr) {
    // A decoding error fails the photo: given as a loader option, since the thumbnail's own
    // fail_on does not reach the loader of a source.
    if (Status opened = NewSource(fd, source, turn); !opened)
      return opened.failure();
    const PipelineBuild build;
    if (vips_thumbnail_source(source.get(), thumbnail.out(), spec.box.width, "height",
                              spec.box.height, "size", VIPS_SIZE_DOWN, "option_string",
                              "fail_on=error", nullptr) != 0) {
      return turn.Failed();
    }
  }
  VipsImage* image = thumbnail.get();
  // Only a photo that carries a profile is converted to sRGB (by that profile), and a CMYK
  // photo without one by the built-in CMYK profile; the pixels of any other photo are kept as
  // they are, as a browser shows an untagged image.
  VipsRef<VipsImage> converted;
  const bool profiled = vips_image_get_typeof(image, VIPS_META_ICC_NAME) != 0;
  const bool cmyk = vips_image_get_interpretation(image) == VIPS_INTERPRETATION_CMYK;
  if (profiled || cmyk) {
    const int failed =
        profiled
            ? vips_icc_transform(image, converted.out(), "srgb", "embedded", TRUE, nullptr)
            : vips_icc_transform(image, converted.out(), "srgb", "input_profile", "cmyk", nullptr);
    if (failed != 0)
      return turn.Failed();
    image = converted.get();
  }
  VipsRef<VipsImage> flat;
  if (spec.format == ThumbnailFormat::Jpeg && vips_image_hasalpha(image)) {
    // JPEG has no transparency: what was see-through becomes white.
    VipsArrayDouble* white = vips_array_double_newv(1, 255.0);
    const int failed = vips_flatten(image, flat.out(), "background", white, nullptr);
    vips_area_unref(VIPS_AREA(white));
    if (failed != 0)
      return turn.Failed();
    image = flat.get();
  }
  void* buffer = nullptr;
  size_t length = 0;
  const int failed =
      spec.format == ThumbnailFormat::Jpeg
          ? vips_jpegsave_buffer(image, &buffer, &length, "Q", spec.quality, "strip", TRUE, nullptr)
          : vips_gifsave_buffer(image, &buffer, &length, "strip", TRUE, nullptr);
  if (failed != 0)
    return turn.Failed();
  std::string bytes(static_cast<const char*>(buffer), length);
  g_free(buffer);
  return bytes;
}

std::atomic<bool> vipsStarted{false};

void EnsureStarted() {
  static std::once_flag started;
  std::call_once(started, [] {
    vips_init("orv");
    // Every photo is read once: caching decoded images would only hold memory.
    vips_cache_set_max(0);
    vips_block_untrusted_set(TRUE);
    // Damaged photos are reported with their reason; libvips' own warnings would only repeat
    // it on stderr.
    g_log_set_handler("VIPS",
                      static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
                      IgnoreLog, nullptr);
    vipsStarted = true;
  });
}

}  // namespace

void StartImaging(int threadsPerImage) {
  EnsureStarted();
  vips_concurrency_set(threadsPerImage < 1 ? 1 : threadsPerImage);
}

void EndImagingThread() {
  // libvips keeps nothing for a thread before it was started.
  if (vipsStarted.load())
    vips_thread_shutdown();
}

Result<int> OpenPhoto(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return LastSystemFailure();
  struct stat st {};
  const char* refused = nullptr;
  if (::fstat(fd, &st) != 0) {
    const Failure failed = LastSystemFailure();
    ::close(fd);
    return failed;
  }
  if (!S_ISREG(st.st_mode))
    refused = "not a regular file";
  else if (st.st_size == 0)
    refused = "the file is empty";
  if (refused != nullptr) {
    ::close(fd);
    return Fail(refused);
  }
  return fd;
}

Result<std::string> MakeThumbnail(int fd, const PhotoHeader& header, const ThumbnailSpec& spec) {
  EnsureStarted();
  {
    LibvipsTurn shared(false);
    Result<std::string> made = Make(fd, header, spec, shared);
    if (!shared.mustAsk())
      return made;
  }
  LibvipsTurn alone(true);
  return Make(fd, header, spec, alone);
}

std::optional<ImageSize> ReadPhotoSize(const std::string& photoPath) {
  EnsureStarted();
  const Result<int> fd = OpenPhoto(photoPath);
  if (!fd)
    return std::nullopt;
  const FdCloser closer{*fd};
  LibvipsTurn shared(false);
  VipsRef<VipsSource> source;
  if (!NewSource(*fd, source, shared))
    return std::nullopt;
  VipsRef<VipsImage> image(
      vips_image_new_from_source(source.get(), "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
  if (image.get() == nullptr) {
    vips_error_clear();
    return std::nullopt;
  }
  ImageSize size{vips_image_get_width(image.get()), vips_image_get_height(image.get())};
  if (vips_image_get_orientation_swap(image.get()))
    std::swap(size.width, size.height);
  return size;
}

}  // namespace orv
