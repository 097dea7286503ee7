// A fresh temporary directory per test, removed with everything in it afterwards.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orv::test {

class TempDir {
 public:
  TempDir() : TempDir(std::filesystem::temp_directory_path().string()) {}
  // A folder inside `parent`. When none can be made there the test fails at once: without its
  // folder it would work on paths such as "/x".
  explicit TempDir(const std::string& parent) {
    std::string pattern = parent + "/orv-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("couldn't make a temporary folder in " + parent + ": " +
                               std::strerror(errno));
    }
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

  // Writes `bytes` exactly (no line-end translation) and returns the full path.
  std::string Write(std::string_view name, std::string_view bytes) const {
    const std::string full = *this / name;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream(full, std::ios::binary) << bytes;
    return full;
  }
  // Writes `name` as Write does, made again until the file system records its birth after that
  // of `earlier`: birth times come from a clock that moves in steps of milliseconds. Where the
  // file system records none, the modification times a test sets give the order.
  std::string WriteBornAfter(std::string_view name, std::string_view bytes,
                             const std::string& earlier) const {
    const int64_t before = BirthTime(earlier);
    for (;;) {
      const std::string full = Write(name, bytes);
      const int64_t born = BirthTime(full);
      if (born < 0 || born > before)
        return full;
      std::filesystem::remove(full);
    }
  }
  std::string MakeDir(std::string_view name) const {
    const std::string full = *this / name;
    std::filesystem::create_directories(full);
    return full;
  }
  static std::string Read(const std::string& full) {
    std::ifstream in(full, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  // Nanoseconds since the epoch; -1 where the file system records no birth time.
  static int64_t BirthTime(const std::string& full) {
    struct statx st {};
    if (::statx(AT_FDCWD, full.c_str(), 0, STATX_BTIME, &st) != 0 ||
        (st.stx_mask & STATX_BTIME) == 0) {
      return -1;
    }
    return static_cast<int64_t>(st.stx_btime.tv_sec) * 1000000000 + st.stx_btime.tv_nsec;
  }

  std::string path_;
};

// Makes `directory` the working directory for as long as it lives, then goes back.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& directory)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~WorkingDirectory() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

}  // namespace orv::test
