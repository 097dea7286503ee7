// The imaging module, orv-imaging.so: every call of libvips and libjpeg, behind the codecs it
// hands out. It is found where the build or the install put it and loaded the first time a
// command must read a photo, so that a program that never decodes one never loads it, nor any
// image library.
#pragma once

#include <mutex>
#include <string>

#include "core/imaging/PhotoCodec.h"
#include "core/platform/Result.h"

namespace orv {

// What the module hands out.
struct ImagingCodecs {
  PhotoCodec* photos;
};

// The module's one exported function, found by this name. It gives its codecs when the program
// that loads it speaks `interfaceVersion` and is `programVersion`, the ones it was built with
// (the two share C++ types across the boundary), and null otherwise.
inline constexpr const char* kImagingEntryPoint = "orv_imaging_codecs";
inline constexpr int kImagingInterfaceVersion = 2;
using ImagingEntryPoint = const ImagingCodecs* (*)(int interfaceVersion,
                                                   const char* programVersion);

// Where the module of the program at `programPath` lies: the one its build made when the
// program is one of that build tree's, else the one its install put beside it (found from the
// program's own folder, so that a moved install still finds its module).
std::string ImagingModuleLocation(const std::string& programPath);

class ImagingModule;

// The photo job's codec from the module, loaded the first time it is asked for anything. When
// the module cannot be loaded it reads no format and every photo fails with the reason.
class ModulePhotoCodec final : public PhotoCodec {
 public:
  explicit ModulePhotoCodec(ImagingModule& module) : module_(module) {}
  void Start(int threadsPerImage) override;
  void EndThread() override;
  bool CanLoad(PhotoFormatId format) override;
  bool CanSave(OutputFormat output) override;
  Result<DecodedPhoto> Make(const std::string& path, std::span<const CodecOutput> outputs,
                            const DecodeLimits& limits) override;

 private:
  ImagingModule& module_;
};

class ImagingModule {
 public:
  // The module at `path`; nothing is loaded yet.
  explicit ImagingModule(std::string path) : path_(std::move(path)) {}
  // The module of the running program (ImagingModuleLocation of /proc/self/exe).
  static ImagingModule ForThisProgram();

  ImagingModule(const ImagingModule&) = delete;
  ImagingModule& operator=(const ImagingModule&) = delete;

  const std::string& path() const { return path_; }
  // The codecs, loaded on the first call; every later call gives the same codecs or the same
  // failure ("Cannot load the imaging module: ..."). Callable from several threads at once.
  Result<const ImagingCodecs*> Codecs();
  // The codecs when they have been loaded, else null; never loads them.
  const ImagingCodecs* LoadedCodecs();
  // The photo codec, for the photo job: the module is loaded when the job first uses it.
  PhotoCodec& Photos() { return photos_; }

 private:
  const std::string path_;
  std::mutex lock_;
  bool tried_ = false;
  const ImagingCodecs* codecs_ = nullptr;
  Failure failure_;
  ModulePhotoCodec photos_{*this};
};

}  // namespace orv
