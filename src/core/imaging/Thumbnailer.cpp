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

#include "core/imaging/JpegDecoder.h"
#include "core/imaging/VipsPipeline.h"
#include "core/platform/FileSystem.h"

namespace orv {

namespace {

void IgnoreLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// libvips keeps one error buffer for the whole process; it is read and emptied under this
// lock, so that a failure reports its own reason.
std::mutex& ErrorLock() {
  static std::mutex lock;
  return lock;
}

std::string TakeVipsError() {
  std::lock_guard<std::mutex> guard(ErrorLock());
  std::string text = vips_error_buffer();
  vips_error_clear();
  // The last line is the closest to the cause.
  while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  const size_t lastLine = text.rfind('\n');
  if (lastLine != std::string::npos)
    text.erase(0, lastLine + 1);
  return text.empty() ? std::string("the image could not be decoded") : text;
}

// The photo opened for reading, as a libvips source. Only regular files are opened: O_NONBLOCK
// keeps a FIFO from holding the open.
struct OpenedPhoto {
  FdCloser file{-1};
  VipsRef<VipsSource> source;
  std::string loader;
  std::string reason;
};

// libvips decodes a JPEG that was cut short without an error when it shrinks on load, and
// fills the missing part grey; such a photo is refused before it is decoded. pread leaves the
// offset the source shares with `fd` alone.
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

void OpenPhoto(const std::string& path, OpenedPhoto& photo, bool wholeJpegOnly) {
  photo.file.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  const int fd = photo.file.fd;
  if (fd < 0) {
    photo.reason = std::strerror(errno);
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    photo.reason = std::strerror(errno);
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    photo.reason = "not a regular file";
    return;
  }
  if (st.st_size == 0) {
    photo.reason = "the file is empty";
    return;
  }
  // The source keeps its own duplicate of the descriptor.
  *photo.source.out() = vips_source_new_from_descriptor(fd);
  if (photo.source.get() == nullptr) {
    photo.reason = TakeVipsError();
    return;
  }
  // Only the loaders for what a gallery shows; a file named .jpg that holds something else
  // (a document, a vector drawing) is not handed to any other decoder.
  const char* loader = vips_foreign_find_load_source(photo.source.get());
  const std::string name = loader != nullptr ? loader : "";
  photo.loader = name;
  if (name != "VipsForeignLoadJpegSource" && name != "VipsForeignLoadNsgifSource" &&
      name != "VipsForeignLoadPngSource" && name != "VipsForeignLoadWebpSource") {
    if (loader == nullptr)
      TakeVipsError();
    photo.reason = "not a JPEG or GIF image";
    photo.source.reset();
    return;
  }
  if (wholeJpegOnly && name == "VipsForeignLoadJpegSource" && !JpegIsWhole(fd, st.st_size)) {
    photo.reason = "the file is cut short (truncated)";
    photo.source.reset();
  }
}

// The fields of the header are set already; the rest of the metadata is copied.
void* CopyMetadata(VipsImage* /*from*/, const char* name, GValue* value, void* to) {
  VipsImage* target = static_cast<VipsImage*>(to);
  if (vips_image_get_typeof(target, name) == 0)
    vips_image_set(target, name, value);
  return nullptr;
}

// The factor a JPEG of `width` x `height` (as stored) is scaled down by while it is decoded
// for a thumbnail inside `box`: as far as leaves at least a halving to the resize after it,
// which smooths what the block scaling left.
int DecodeScale(int width, int height, ImageSize box, bool swapped) {
  const int boxWidth = swapped ? box.height : box.width;
  const int boxHeight = swapped ? box.width : box.height;
  const double shrink = std::max(
      {1.0, static_cast<double>(width) / boxWidth, static_cast<double>(height) / boxHeight});
  if (shrink >= 16)
    return 8;
  if (shrink >= 8)
    return 4;
  if (shrink >= 4)
    return 2;
  return 1;
}

enum class Made { Done, NotHere, Failed };

// The thumbnail of a grey or RGB JPEG: libvips reads the header and the metadata, libjpeg
// decodes the pixels scaled down (in large reads, on this thread), and libvips makes the
// thumbnail of those. NotHere for any other kind of JPEG.
Made ThumbnailOfJpeg(OpenedPhoto& photo, ImageSize box, VipsRef<VipsImage>& thumbnail,
                     std::string& reason) {
  VipsRef<VipsImage> header(vips_image_new_from_source(photo.source.get(), "", "access",
                                                       VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                                       VIPS_FAIL_ON_ERROR, nullptr));
  if (header.get() == nullptr) {
    reason = TakeVipsError();
    return Made::Failed;
  }
  VipsImage* h = header.get();
  const VipsInterpretation interpretation = vips_image_get_interpretation(h);
  const int bands = vips_image_get_bands(h);
  if (vips_image_get_format(h) != VIPS_FORMAT_UCHAR ||
      vips_image_get_coding(h) != VIPS_CODING_NONE ||
      !((bands == 3 && interpretation == VIPS_INTERPRETATION_sRGB) ||
        (bands == 1 && interpretation == VIPS_INTERPRETATION_B_W))) {
    return Made::NotHere;
  }
  const int scale = DecodeScale(vips_image_get_width(h), vips_image_get_height(h), box,
                                vips_image_get_orientation_swap(h) != 0);
  ScaledJpeg decoded;
  switch (DecodeScaledJpeg(photo.file.fd, scale, decoded, reason)) {
    case JpegDecodeStatus::Decoded:
      break;
    case JpegDecodeStatus::Unsupported:
      return Made::NotHere;
    case JpegDecodeStatus::Failed:
      return Made::Failed;
  }
  if (decoded.bands != bands)
    return Made::NotHere;
  VipsRef<VipsImage> pixels(
      vips_image_new_from_memory_copy(decoded.pixels.data(), decoded.pixels.size(), decoded.width,
                                      decoded.height, bands, VIPS_FORMAT_UCHAR));
  VipsRef<VipsImage> shrunk;
  if (pixels.get() == nullptr ||
      vips_copy(pixels.get(), shrunk.out(), "interpretation", interpretation, "xres",
                vips_image_get_xres(h), "yres", vips_image_get_yres(h), nullptr) != 0) {
    reason = TakeVipsError();
    return Made::Failed;
  }
  vips_image_map(h, CopyMetadata, shrunk.get());
  const PipelineBuild build;
  if (vips_thumbnail_image(shrunk.get(), thumbnail.out(), box.width, "height", box.height, "size",
                           VIPS_SIZE_DOWN, nullptr) != 0) {
    reason = TakeVipsError();
    return Made::Failed;
  }
  return Made::Done;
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

ThumbnailBytes MakeThumbnail(const std::string& photoPath, ImageSize box, int quality,
                             ThumbnailFormat format) {
  EnsureStarted();
  ThumbnailBytes result;
  OpenedPhoto photo;
  OpenPhoto(photoPath, photo, true);
  if (photo.source.get() == nullptr) {
    result.reason = photo.reason;
    return result;
  }
  VipsRef<VipsImage> thumbnail;
  if (photo.loader == "VipsForeignLoadJpegSource") {
    const Made made = ThumbnailOfJpeg(photo, box, thumbnail, result.reason);
    if (made == Made::Failed)
      return result;
  }
  // A decoding error fails the photo: given as a loader option, since the thumbnail's own
  // fail_on does not reach the loader of a source.
  if (thumbnail.get() == nullptr) {
    const PipelineBuild build;
    if (vips_thumbnail_source(photo.source.get(), thumbnail.out(), box.width, "height", box.height,
                              "size", VIPS_SIZE_DOWN, "option_string", "fail_on=error",
                              nullptr) != 0) {
      result.reason = TakeVipsError();
      return result;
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
    if (failed != 0) {
      result.reason = TakeVipsError();
      return result;
    }
    image = converted.get();
  }
  VipsRef<VipsImage> flat;
  if (format == ThumbnailFormat::Jpeg && vips_image_hasalpha(image)) {
    // JPEG has no transparency: what was see-through becomes white.
    VipsArrayDouble* white = vips_array_double_newv(1, 255.0);
    const int failed = vips_flatten(image, flat.out(), "background", white, nullptr);
    vips_area_unref(VIPS_AREA(white));
    if (failed != 0) {
      result.reason = TakeVipsError();
      return result;
    }
    image = flat.get();
  }
  void* buffer = nullptr;
  size_t length = 0;
  const int failed =
      format == ThumbnailFormat::Jpeg
          ? vips_jpegsave_buffer(image, &buffer, &length, "Q", quality, "strip", TRUE, nullptr)
          : vips_gifsave_buffer(image, &buffer, &length, "strip", TRUE, nullptr);
  if (failed != 0) {
    result.reason = TakeVipsError();
    return result;
  }
  result.bytes.assign(static_cast<const char*>(buffer), length);
  g_free(buffer);
  return result;
}

std::optional<ImageSize> ReadPhotoSize(const std::string& photoPath) {
  EnsureStarted();
  OpenedPhoto photo;
  OpenPhoto(photoPath, photo, false);
  if (photo.source.get() == nullptr)
    return std::nullopt;
  VipsRef<VipsImage> image(vips_image_new_from_source(photo.source.get(), "", "access",
                                                      VIPS_ACCESS_SEQUENTIAL, nullptr));
  if (image.get() == nullptr) {
    TakeVipsError();
    return std::nullopt;
  }
  ImageSize size{vips_image_get_width(image.get()), vips_image_get_height(image.get())};
  if (vips_image_get_orientation_swap(image.get()))
    std::swap(size.width, size.height);
  return size;
}

}  // namespace orv
