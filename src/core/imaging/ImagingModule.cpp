#include "core/imaging/ImagingModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "core/Installation.h"
#include "core/Version.h"

namespace orv {

std::string ImagingModuleLocation(const std::string& programPath) {
  const std::string buildTree = ORV_BUILD_TREE "/";
  if (programPath.starts_with(buildTree))
    return ORV_BUILD_TREE_IMAGING_MODULE;
  const std::filesystem::path folder = std::filesystem::path(programPath).parent_path();
  return (folder / kImagingModuleFromProgramDir / kImagingModuleName).lexically_normal().string();
}

ImagingModule ImagingModule::ForThisProgram() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without /proc the installed place of the configured prefix is the one left to try.
  return ImagingModule(error ? std::string(kInstalledImagingModule)
                             : ImagingModuleLocation(self.string()));
}

Result<const ImagingCodecs*> ImagingModule::Codecs() {
  const std::lock_guard<std::mutex> guard(lock_);
  if (!tried_) {
    tried_ = true;
    // The module stays loaded for the rest of the process: the image library keeps threads
    // and caches of its own that cannot be unloaded. The module and libvips are linked to
    // bind every symbol when loaded (a missing one is this failure, not a crash later); the
    // hundred libraries below libvips bind theirs when first called, which saves a part of
    // every start spent on symbols never used.
    void* handle = ::dlopen(path_.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) {
      const char* why = ::dlerror();
      failure_ =
          Fail("Cannot load the imaging module: " + std::string(why != nullptr ? why : path_));
      return failure_;
    }
    const auto entry = reinterpret_cast<ImagingEntryPoint>(::dlsym(handle, kImagingEntryPoint));
    codecs_ = entry != nullptr ? entry(kImagingInterfaceVersion, kVersion) : nullptr;
    if (codecs_ == nullptr) {
      failure_ = Fail("Cannot load the imaging module: " + path_ +
                      " is not the imaging module of orv " + kVersion);
    }
  }
  if (codecs_ == nullptr)
    return failure_;
  return codecs_;
}

void ModulePhotoCodec::Start(int threadsPerImage) {
  if (const Result<const ImagingCodecs*> codecs = module_.Codecs())
    (*codecs)->photos->Start(threadsPerImage);
}

void ModulePhotoCodec::EndThread() {
  if (const ImagingCodecs* codecs = module_.LoadedCodecs())
    codecs->photos->EndThread();
}

bool ModulePhotoCodec::CanLoad(PhotoFormatId format) {
  const Result<const ImagingCodecs*> codecs = module_.Codecs();
  return codecs && (*codecs)->photos->CanLoad(format);
}

bool ModulePhotoCodec::CanSave(OutputFormat output) {
  const Result<const ImagingCodecs*> codecs = module_.Codecs();
  return codecs && (*codecs)->photos->CanSave(output);
}

Result<DecodedPhoto> ModulePhotoCodec::Make(const std::string& path,
                                            std::span<const CodecOutput> outputs,
                                            const DecodeLimits& limits) {
  Result<const ImagingCodecs*> codecs = module_.Codecs();
  if (!codecs)
    return std::move(codecs).failure();
  return (*codecs)->photos->Make(path, outputs, limits);
}

const ImagingCodecs* ImagingModule::LoadedCodecs() {
  const std::lock_guard<std::mutex> guard(lock_);
  return codecs_;
}

}  // namespace orv
