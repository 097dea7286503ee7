// The entry point of the imaging module: the codec made of Thumbnailer's functions, handed to a
// program of the same version only, since the two share C++ types across the boundary.
#include <cstring>

#include "core/Version.h"
#include "core/imaging/ImagingCodec.h"
#include "core/imaging/Thumbnailer.h"

namespace orv {
namespace {

class LibraryCodec final : public ImagingCodec {
 public:
  void Start(int threadsPerImage) const override { StartImaging(threadsPerImage); }
  void EndThread() const override { EndImagingThread(); }
  ThumbnailBytes MakeThumbnail(const std::string& photoPath, ImageSize box, int quality,
                               ThumbnailFormat format) const override {
    try {
      return orv::MakeThumbnail(photoPath, box, quality, format);
    } catch (const std::exception& e) {
      return {{}, e.what()};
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

extern "C" __attribute__((visibility("default"))) const orv::ImagingCodec* orv_imaging_codec(
    int interfaceVersion, const char* programVersion) {
  static const orv::LibraryCodec codec;
  if (interfaceVersion != orv::kImagingInterfaceVersion || programVersion == nullptr ||
      std::strcmp(programVersion, orv::kVersion) != 0)
    return nullptr;
  return &codec;
}
