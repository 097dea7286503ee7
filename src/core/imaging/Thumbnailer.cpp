#include "core/imaging/Thumbnailer.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gmodule.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "core/imaging/DecodeLimits.h"
#include "core/imaging/ImagingFiles.h"
#include "core/imaging/JpegDecoder.h"
#include "core/imaging/PhotoFormats.h"
#include "core/imaging/VipsPipeline.h"
#include "core/imaging/VipsSteps.h"
#include "core/platform/FileSystem.h"

namespace orv {

namespace {

void IgnoreLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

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
                       const ThumbnailTarget& target, ScaledJpeg& decoded,
                       VipsRef<VipsImage>& thumbnail, LibvipsTurn& turn) {
  VipsRef<VipsImage> meta;
  {
    const PipelineBuild build;
    *meta.out() = vips_image_new_from_source(source, "", "access", VIPS_ACCESS_SEQUENTIAL,
                                             "fail_on", VIPS_FAIL_ON_ERROR, nullptr);
  }
  if (meta.get() == nullptr)
    return turn.Failed();
  VipsImage* h = meta.get();
  const int scale = ShrinkOnLoad(header.size, target.box, vips_image_get_orientation_swap(h) != 0);
  VipsRef<VipsImage> shrunk;
  if (Status decodedOk =
          ScaledJpegImage(fd, h, header, scale, target.maxScans, decoded, shrunk, turn);
      !decodedOk || shrunk.get() == nullptr) {
    return decodedOk;
  }
  const PipelineBuild build;
  if (vips_thumbnail_image(shrunk.get(), thumbnail.out(), target.box.width, "height",
                           target.box.height, "size", VIPS_SIZE_DOWN, nullptr) != 0) {
    return turn.Failed();
  }
  return Ok();
}

// One attempt at the thumbnail, in `turn`.
Result<std::string> Make(int fd, const PhotoHeader& header, const ThumbnailTarget& target,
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
  if (header.format == PhotoFormatId::Jpeg) {
    if (Status made = ThumbnailOfJpeg(fd, source.get(), header, target, decoded, thumbnail, turn);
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
    if (vips_thumbnail_source(source.get(), thumbnail.out(), target.box.width, "height",
                              target.box.height, "size", VIPS_SIZE_DOWN, "option_string",
                              "fail_on=error", nullptr) != 0) {
      return turn.Failed();
    }
  }
  VipsRef<VipsImage> converted;
  Result<VipsImage*> image = InSrgb(thumbnail.get(), converted, turn);
  if (!image)
    return image.failure();
  VipsRef<VipsImage> flat;
  // JPEG has no transparency.
  if (target.format == ThumbnailFormat::Jpeg) {
    image = OnWhite(*image, flat, turn);
    if (!image)
      return image.failure();
  }
  void* buffer = nullptr;
  size_t length = 0;
  const int failed = target.format == ThumbnailFormat::Jpeg
                         ? vips_jpegsave_buffer(*image, &buffer, &length, "Q", target.quality,
                                                "strip", TRUE, nullptr)
                         : vips_gifsave_buffer(*image, &buffer, &length, "strip", TRUE, nullptr);
  if (failed != 0)
    return turn.Failed();
  std::string bytes(static_cast<const char*>(buffer), length);
  g_free(buffer);
  return bytes;
}

std::atomic<bool> vipsStarted{false};

// Loads libvips' HEIF module, from the folder of modules beside the library, unless HEIF is
// built in or loaded already.
void LoadHeifModule() {
  if (vips_type_find("VipsForeignLoad", "heifload_source") != 0)
    return;
  Dl_info library{};
  if (dladdr(reinterpret_cast<void*>(&vips_init), &library) == 0 || library.dli_fname == nullptr)
    return;
  std::string path = library.dli_fname;
  path.erase(path.rfind('/') + 1);
  path += "vips-modules-" + std::to_string(vips_version(0)) + "." +
          std::to_string(vips_version(1)) + "/vips-heif.so";
  // Kept for the life of the program: its types cannot be let go (libvips keeps its modules
  // so too). A module that is not there leaves HEIF unreadable, which each such photo says.
  if (GModule* module = g_module_open(path.c_str(), G_MODULE_BIND_LAZY))
    g_module_make_resident(module);
}

// libvips loads every module in its folder when it starts (PDF, slides, ImageMagick, JPEG XL,
// HEIF): some 35 ms of each run's start, and the readers of formats ORV never hands it. Of
// them ORV needs HEIF alone. Unless the user chose libvips' home (VIPSHOME), libvips starts
// with a home under which no file can ever exist (below a device), and the HEIF module is
// loaded by hand; the environment is then left as it was. (libvips itself sets VIPSHOME as
// it starts, so nothing here touches the environment at another time than it does.)
void StartLibvips() {
  constexpr const char* kHome = "VIPSHOME";
  const bool chosen = g_getenv(kHome) != nullptr;
  if (!chosen)
    g_setenv(kHome, "/dev/null", TRUE);
  vips_init("orv");
  if (!chosen) {
    g_unsetenv(kHome);
    LoadHeifModule();
  }
}

void EnsureStarted() {
  static std::once_flag started;
  std::call_once(started, [] {
    StartLibvips();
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

Result<std::string> MakeThumbnail(int fd, const PhotoHeader& header,
                                  const ThumbnailTarget& target) {
  EnsureStarted();
  {
    LibvipsTurn shared(false);
    Result<std::string> made = Make(fd, header, target, shared);
    if (!shared.mustAsk())
      return made;
  }
  LibvipsTurn alone(true);
  return Make(fd, header, target, alone);
}

}  // namespace orv
