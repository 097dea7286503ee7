// The entry point of the imaging module: the photo job's codec on libvips and the thumbnails
// job's, made of Thumbnailer's functions, handed to a program of the same version only.
#include <cstring>
#include <exception>

#include "core/Version.h"
#include "core/imaging/ImagingModule.h"
#include "core/imaging/Thumbnailer.h"

namespace orv {
namespace {

class LibraryThumbnailCodec final : public ThumbnailCodec {
 public:
  void Start(int threadsPerImage) const override { StartImaging(threadsPerImage); }
  void EndThread() const override { EndImagingThread(); }
  Result<std::string> MakeThumbnail(int fd, const PhotoHeader& header,
                                    const ThumbnailSpec& spec) const override {
    try {
      return orv::MakeThumbnail(fd, header, spec);
    } catch (const std::exception& e) {
      return Fail(e.what());
    }
  }
  std::optional<ImageSize> ReadPhotoSize(const std::string& photoPath) const override {
    try {
      return orv::ReadPhotoSize(photoPath);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
};

}  // namespace
}  // namespace orv

extern "C" __attribute__((visibility("default"))) const orv::ImagingCodecs* orv_imaging_codecs(
    int interfaceVersion, const char* programVersion) {
  static const orv::LibraryThumbnailCodec thumbnails;
  static const orv::ImagingCodecs codecs{&orv::ImagingCodec(), &thumbnails};
  if (interfaceVersion != orv::kImagingInterfaceVersion || programVersion == nullptr ||
      std::strcmp(programVersion, orv::kVersion) != 0)
    return nullptr;
  return &codecs;
}
