// The gallery build over 100,000 thumbnails against its floor (the same files written with no
// work at all), and the thumbnails scan against a bare listing and sort.
//   orv_bench            the benchmarks
//   orv_bench --memory   one 100,000-image build, then its peak resident size
//   orv_bench --thumbs   thumbnails from photos (ThumbsBench.cpp)
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ThumbsBench.h"
#include "core/generator/GalleryBuild.h"
#include "core/generator/ImageList.h"
#include "core/platform/FileSystem.h"
#include "core/platform/Strings.h"

namespace {

constexpr int kThumbnails = 100000;

class NoMessages : public orv::Messages {
 public:
  using Messages::Show;
  orv::MessageAnswer Show(const orv::Message&) override { return orv::MessageAnswer::Ok; }
};

class NoDesktop : public orv::Desktop {
 public:
  bool OpenDocument(const std::string&) override { return true; }
  bool StartProgram(const std::string&, const std::vector<std::string>&) override { return true; }
  bool OpenInTextEditor(const std::string&) override { return true; }
};

// A temporary tree: thumbs/ with the thumbnails (empty files), out/ for the pages, floor/ for
// the floor's files. Made once per process, removed at exit.
struct Fixture {
  Fixture() {
    char pattern[] = "/tmp/orv-bench-XXXXXX";
    root = mkdtemp(pattern);
    thumbs = root + "/thumbs";
    out = root + "/out";
    floor = root + "/floor";
    std::filesystem::create_directories(thumbs);
    std::filesystem::create_directories(out);
    std::filesystem::create_directories(floor);
    char name[64];
    for (int i = 0; i < kThumbnails; ++i) {
      std::snprintf(name, sizeof name, "/tn_photo %06d.jpg", (i * 7919) % kThumbnails);
      const int fd = ::open((thumbs + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0)
        ::close(fd);
    }
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  orv::GallerySettings Settings() const {
    orv::GallerySettings s;
    s.paths.outputDir = out;
    s.paths.thumbDir = thumbs;
    s.paths.thumbPrefix = "tn_";
    s.paths.thumbWebPath = "../thumbs";
    s.paths.fullSizeWebPath = "../images";
    s.pageSetup.startFileName = "gallery";
    s.pageSetup.pageTitle = "Benchmark gallery";
    s.pageSetup.headerText = "Benchmark";
    s.imageLayout.imageRows = "4";
    s.imageLayout.imageCols = "4";
    return s;
  }
  std::string root, thumbs, out, floor;
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

orv::BuildResult BuildOnce() {
  orv::GallerySettings settings = TheFixture().Settings();
  orv::RunState run;
  NoMessages messages;
  NoDesktop desktop;
  return orv::CreatePages(settings, run, messages, desktop);
}

// Sizes of the files of one build, for the floor to write the same bytes.
std::vector<size_t> PageSizes() {
  static const std::vector<size_t> sizes = [] {
    BuildOnce();
    std::vector<size_t> s;
    for (const auto& e : std::filesystem::directory_iterator(TheFixture().out)) {
      s.push_back(static_cast<size_t>(e.file_size()));
    }
    return s;
  }();
  return sizes;
}

void BM_Build(benchmark::State& state) {
  Fixture& f = TheFixture();
  NoMessages messages;
  NoDesktop desktop;
  int pages = 0;
  for (auto _ : state) {
    orv::GallerySettings settings = f.Settings();
    orv::RunState run;
    const orv::BuildResult result = orv::CreatePages(settings, run, messages, desktop);
    if (!result.ok())
      state.SkipWithError("build failed");
    pages = result.pageCount;
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteFloor(benchmark::State& state) {
  Fixture& f = TheFixture();
  const std::vector<size_t> sizes = PageSizes();
  size_t largest = 0;
  size_t total = 0;
  for (size_t s : sizes) {
    largest = std::max(largest, s);
    total += s;
  }
  const std::string bytes(largest, 'x');
  for (auto _ : state) {
    for (size_t i = 0; i < sizes.size(); ++i) {
      const std::string path = f.floor + "/page" + std::to_string(i) + ".htm";
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (fd < 0 || ::write(fd, bytes.data(), sizes[i]) != static_cast<ssize_t>(sizes[i])) {
        state.SkipWithError("write failed");
      }
      ::close(fd);
    }
  }
  state.counters["files"] = static_cast<double>(sizes.size());
  state.counters["bytes"] = static_cast<double>(total);
}
BENCHMARK(BM_WriteFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Scan(benchmark::State& state) {
  Fixture& f = TheFixture();
  const orv::GallerySettings settings = f.Settings();
  NoMessages messages;
  for (auto _ : state) {
    orv::ImageList list(settings.paths);
    if (!list.ScanThumbnailsDirectory(messages))
      state.SkipWithError("scan failed");
    benchmark::DoNotOptimize(list.entries().data());
  }
}
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ListAndSort(benchmark::State& state) {
  Fixture& f = TheFixture();
  for (auto _ : state) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(f.thumbs.c_str());
    while (struct dirent* e = ::readdir(dir)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
        names.emplace_back(e->d_name);
      }
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), orv::WindowsNameLess);
    benchmark::DoNotOptimize(names.data());
  }
}
BENCHMARK(BM_ListAndSort)->Unit(benchmark::kMillisecond)->Iterations(10);

// The listing the scan is built on, for the share of the scan that is its own.
void BM_ListDirectoryNames(benchmark::State& state) {
  Fixture& f = TheFixture();
  for (auto _ : state) {
    auto listing = orv::ListDirectoryNames(f.thumbs);
    benchmark::DoNotOptimize(listing->data());
  }
}
BENCHMARK(BM_ListDirectoryNames)->Unit(benchmark::kMillisecond)->Iterations(10);

// The listing with its entries' types, as the other callers take it.
void BM_ListDirectory(benchmark::State& state) {
  Fixture& f = TheFixture();
  for (auto _ : state) {
    auto listing = orv::ListDirectory(f.thumbs);
    benchmark::DoNotOptimize(listing->data());
  }
}
BENCHMARK(BM_ListDirectory)->Unit(benchmark::kMillisecond)->Iterations(10);

int PeakMemory() {
  TheFixture();
  struct rusage before {};
  getrusage(RUSAGE_SELF, &before);
  const orv::BuildResult result = BuildOnce();
  struct rusage after {};
  getrusage(RUSAGE_SELF, &after);
  std::printf("build of %d images into %d pages: %s\n", result.imageCount, result.pageCount,
              result.ok() ? "written" : "FAILED");
  std::printf("peak resident size: %.1f MB (%.1f MB before the build)\n",
              static_cast<double>(after.ru_maxrss) / 1024.0,
              static_cast<double>(before.ru_maxrss) / 1024.0);
  return result.ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--memory") == 0)
      return PeakMemory();
    if (std::strcmp(argv[i], "--thumbs") == 0)
      return RunThumbsBench(argc, argv);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
