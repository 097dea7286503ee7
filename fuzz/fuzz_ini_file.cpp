// Any bytes as orv.ini: reading must not crash, and after a write both values must read back,
// both the ones just read and new ones.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/options/IniFile.h"
#include "core/platform/FileSystem.h"

namespace {

// One directory per process, removed at exit. It is made again should something else clear it
// away while the fuzzer runs, so that a vanished directory is never taken for a failed write.
const std::string& IniDir() {
  static const std::string* dir = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/orvfuzz-ini-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
      std::abort();
    std::atexit([] {
      const std::string path = IniDir() + "/orv.ini";
      ::unlink(path.c_str());
      ::rmdir(IniDir().c_str());
    });
    return new std::string(pattern);
  }();
  return *dir;
}

std::string IniPath() {
  ::mkdir(IniDir().c_str(), 0700);
  return IniDir() + "/orv.ini";
}

void Check(const std::string& path, const orv::ProgramPaths& paths) {
  if (!orv::WriteOptions(path, paths))
    std::abort();
  if (!(orv::ReadOptions(path) == paths))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = IniPath();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!orv::WriteWholeFile(path, bytes))
    std::abort();

  const orv::ProgramPaths read = orv::ReadOptions(path);
  if (read.imageEditorPath.size() > 259 || read.thumbnailCreatorPath.size() > 259)
    std::abort();
  Check(path, read);

  // New values as the Options dialog would hand them over: any bytes but a line feed, without
  // blanks at either end, within the 259 characters that are read back.
  orv::ProgramPaths fresh{"/usr/bin/" + bytes.substr(0, 40), "/opt/x y"};
  std::string& editor = fresh.imageEditorPath;
  for (char& c : editor) {
    if (c == '\n')
      c = '_';
  }
  while (!editor.empty() &&
         (editor.back() == ' ' || editor.back() == '\t' || editor.back() == '\r')) {
    editor.pop_back();
  }
  if (!orv::WriteWholeFile(path, bytes))
    std::abort();
  Check(path, fresh);
  return 0;
}
