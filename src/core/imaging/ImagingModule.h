// The imaging module (orv-imaging.so, the code behind ImagingCodec with libvips and libjpeg)
// found where the build or the install put it and loaded the first time a command needs it.
// A program that never decodes a photo never loads it, nor any image library.
#pragma once

#include <mutex>
#include <string>

#include "core/imaging/ImagingCodec.h"
#include "core/platform/Result.h"

namespace orv {

// Where the module of the program at `programPath` lies: the one its build made when the
// program is one of that build tree's, else the one its install put beside it (found from the
// program's own folder, so that a moved install still finds its module).
std::string ImagingModuleLocation(const std::string& programPath);

class ImagingModule {
 public:
  // The module at `path`; nothing is loaded yet.
  explicit ImagingModule(std::string path) : path_(std::move(path)) {}
  // The module of the running program (ImagingModuleLocation of /proc/self/exe).
  static ImagingModule ForThisProgram();

  ImagingModule(const ImagingModule&) = delete;
  ImagingModule& operator=(const ImagingModule&) = delete;

  const std::string& path() const { return path_; }
  // The codec, loaded on the first call; every later call gives the same codec or the same
  // failure ("Cannot load the imaging module: ..."). Callable from several threads at once.
  Result<const ImagingCodec*> Codec();
  // The codec when it has been loaded, else null; never loads it.
  const ImagingCodec* LoadedCodec();

 private:
  const std::string path_;
  std::mutex lock_;
  bool tried_ = false;
  const ImagingCodec* codec_ = nullptr;
  Failure failure_;
};

}  // namespace orv
