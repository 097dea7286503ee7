// The entry point of the imaging module: the photo codec on libvips and libjpeg, handed to a
// program of the same version only.
#include <cstring>

#include "core/Version.h"
#include "core/imaging/ImagingModule.h"

extern "C" __attribute__((visibility("default"))) const orv::ImagingCodecs* orv_imaging_codecs(
    int interfaceVersion, const char* programVersion) {
  static const orv::ImagingCodecs codecs{&orv::ImagingCodec()};
  if (interfaceVersion != orv::kImagingInterfaceVersion || programVersion == nullptr ||
      std::strcmp(programVersion, orv::kVersion) != 0)
    return nullptr;
  return &codecs;
}
