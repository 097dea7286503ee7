#include "core/album/AlbumImaging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>

#include "core/imaging/Thumbnailer.h"
#include "core/platform/FileContent.h"
#include "core/platform/FileSystem.h"
#include "core/platform/Paths.h"
#include "core/platform/Strings.h"

namespace orv {

namespace {

// Writes `bytes` under a hidden temporary name beside `name` and renames it into place, so
// that a page never names a part of an image.
Status WriteImage(const std::string& dir, const std::string& name, std::string_view bytes) {
  std::string temp = JoinPath(dir, "." + name + ".XXXXXX");
  const int fd = ::mkstemp(temp.data());
  if (fd < 0)
    return Fail("cannot create a file in " + dir + ": " + SystemReason(errno));
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool ok = WriteAll(fd, bytes).ok() && ::fchmod(fd, 0666 & ~mask) == 0;
  int error = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  const std::string target = JoinPath(dir, name);
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return Fail("cannot write " + target + ": " + SystemReason(error));
  }
  return Ok();
}

// Makes one image of the photo fitted inside `box` and says what size it came out.
Result<ImageSize> MakeOne(const std::string& photoPath, ImageSize box, int quality,
                          const std::string& dir, const std::string& name) {
  ThumbnailBytes made = MakeThumbnail(photoPath, box, quality, ThumbnailFormat::Jpeg);
  if (!made.reason.empty())
    return Fail(made.reason);
  const std::optional<ImageSize> size = ImageSizeFromHeader(made.bytes);
  if (!size)
    return Fail("the image made of it cannot be read back");
  if (Status written = WriteImage(dir, name, made.bytes); !written)
    return std::move(written).failure();
  return *size;
}

// A copy of the original under its album name: a second link to the same file where the file
// system allows, else the bytes.
Status CopyOriginal(const std::string& photoPath, const std::string& dir, const std::string& name) {
  const std::string target = JoinPath(dir, name);
  ::unlink(target.c_str());
  if (::link(photoPath.c_str(), target.c_str()) == 0)
    return Ok();
  const Result<std::string> bytes = ReadWholeFile(photoPath);
  if (!bytes)
    return Fail("cannot read it: " + bytes.reason());
  return WriteImage(dir, name, *bytes);
}

}  // namespace

std::string AlbumImageSettings::Key() const {
  return "t" + std::to_string(thumbHeight) + " w" + std::to_string(webSize) + "/" +
         std::to_string(webSizeLarge) + " q" + std::to_string(quality) + "/" +
         std::to_string(thumbQuality) + (original ? " o" : "");
}

std::string ThumbName(const std::string& slug) {
  return slug + ".t.jpg";
}
std::string Thumb2xName(const std::string& slug) {
  return slug + ".t2.jpg";
}
std::string WebName(const std::string& slug) {
  return slug + ".w.jpg";
}
std::string WebLargeName(const std::string& slug) {
  return slug + ".w2.jpg";
}
std::string OriginalName(const std::string& slug, const std::string& photoName) {
  std::string extension = "jpg";
  const size_t dot = photoName.rfind('.');
  if (dot != std::string::npos) {
    extension = photoName.substr(dot + 1);
    for (char& c : extension)
      c = static_cast<char>(FoldAscii(c));
  }
  return slug + ".original." + extension;
}

Result<MadePhoto> MakeAlbumImages(const std::string& photoPath, const std::string& photoName,
                                  const std::string& slug, const std::string& imagesDir,
                                  const AlbumImageSettings& settings) {
  const std::optional<ImageSize> upright = ReadPhotoSize(photoPath);
  if (!upright)
    return Fail("not a photo that can be read");
  MadePhoto made;
  made.slug = slug;
  made.facts.size = *upright;
  const int thumbHeight = static_cast<int>(std::lround(settings.thumbHeight * kThumbGrowth));
  // Panoramas are as tall as the rest up to four times as wide as tall.
  const ImageSize thumbBox{thumbHeight * 4, thumbHeight};
  Result<ImageSize> thumb =
      MakeOne(photoPath, thumbBox, settings.thumbQuality, imagesDir, ThumbName(slug));
  if (!thumb)
    return std::move(thumb).failure();
  made.thumb = *thumb;
  // For sharp screens: twice the row's height. A phone with three pixels to a point draws its
  // rows at little more than that height, so it gets them sharp without the bytes of three.
  const ImageSize sharpBox{settings.thumbHeight * 8, settings.thumbHeight * 2};
  if (upright->height > thumb->height && sharpBox.height > thumb->height) {
    Result<ImageSize> thumb2x =
        MakeOne(photoPath, sharpBox, settings.thumbQuality, imagesDir, Thumb2xName(slug));
    if (!thumb2x)
      return std::move(thumb2x).failure();
    made.thumb2xHeight = thumb2x->height;
  }
  Result<ImageSize> web = MakeOne(photoPath, {settings.webSize, settings.webSize}, settings.quality,
                                  imagesDir, WebName(slug));
  if (!web)
    return std::move(web).failure();
  made.web = *web;
  if (std::max(upright->width, upright->height) > settings.webSize) {
    Result<ImageSize> large = MakeOne(photoPath, {settings.webSizeLarge, settings.webSizeLarge},
                                      settings.quality, imagesDir, WebLargeName(slug));
    if (!large)
      return std::move(large).failure();
    made.webLargeWidth = large->width;
  }
  if (settings.original) {
    made.originalName = OriginalName(slug, photoName);
    if (Status copied = CopyOriginal(photoPath, imagesDir, made.originalName); !copied)
      return std::move(copied).failure();
  }
  made.settingsKey = settings.Key();
  return made;
}

}  // namespace orv
