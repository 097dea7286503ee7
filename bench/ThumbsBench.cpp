// Thumbnails from photos, side by side in one run: `orv-cli thumbs` against vipsthumbnail,
// GraphicsMagick with its size hint and the decoding floor (djpeg -scale 1/8), each of those
// one process per photo through `xargs -P <cores>`; then an up-to-date rerun over 10,000
// photos against a bare stat of the same files.
//   orv_bench --thumbs [--count N] [--rerun-count N] [--cli PATH/orv-cli] [--keep]
// The photos are made at run time: 4000 x 3000 JPEGs at quality 92, every tenth with EXIF
// orientation 6, each with its own colours.
#include "ThumbsBench.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/imaging/ThumbnailJob.h"
#include "core/platform/DirectoryListing.h"
#include "core/platform/FileContent.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

struct ChildRun {
  double seconds = 0;
  long peakKb = 0;
  int status = -1;
};

// Runs `sh -c script` and returns its wall time, its peak resident size and its status. A
// real fork, not posix_spawn: a child that shares this process's memory until it starts the
// shell would report this process's size as its own peak.
ChildRun RunShell(const std::string& script) {
  ChildRun run;
  const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0)
    return run;
  if (pid == 0) {
    execve("/bin/sh", const_cast<char**>(argv), environ);
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  run.seconds = Seconds(start);
  run.peakKb = usage.ru_maxrss;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

bool HasTool(const char* name) {
  return RunShell(std::string("command -v ") + name + " >/dev/null 2>&1").status == 0;
}

// A smooth random field with fine grain: compresses like a photo, unlike pure noise.
VipsImage* MakeBase(int width, int height) {
  VipsImage* noise = nullptr;
  VipsImage* smooth = nullptr;
  VipsImage* grain = nullptr;
  VipsImage* sum = nullptr;
  VipsImage* bands[3] = {};
  for (int b = 0; b < 3; ++b) {
    vips_gaussnoise(&noise, width / 16, height / 16, "mean", 128.0, "sigma", 60.0, nullptr);
    vips_resize(noise, &smooth, 16.0, "kernel", VIPS_KERNEL_CUBIC, nullptr);
    vips_gaussnoise(&grain, width, height, "mean", 0.0, "sigma", 6.0, nullptr);
    vips_add(smooth, grain, &sum, nullptr);
    vips_cast(sum, &bands[b], VIPS_FORMAT_UCHAR, nullptr);
    for (VipsImage* i : {noise, smooth, grain, sum})
      g_object_unref(i);
  }
  VipsImage* joined = nullptr;
  vips_bandjoin(bands, &joined, 3, nullptr);
  for (VipsImage* i : bands)
    g_object_unref(i);
  VipsImage* crop = nullptr;
  vips_extract_area(joined, &crop, 0, 0, width, height, nullptr);
  g_object_unref(joined);
  VipsImage* memory = vips_image_copy_memory(crop);
  g_object_unref(crop);
  return memory;
}

bool WritePhotos(const std::string& dir, int count, int width, int height) {
  VipsImage* base = MakeBase(width, height);
  if (base == nullptr)
    return false;
  std::atomic<int> next{0};
  std::atomic<bool> ok{true};
  const auto work = [&] {
    for (int i = next++; i < count; i = next++) {
      // Each photo gets its own colour balance, so no two are alike.
      const double scale[3] = {0.7 + 0.3 * ((i * 7) % 10) / 10.0, 0.7 + 0.3 * ((i * 3) % 10) / 10.0,
                               0.7 + 0.3 * ((i * 9) % 10) / 10.0};
      const double offset[3] = {static_cast<double>(i % 23), static_cast<double>(i % 17),
                                static_cast<double>(i % 29)};
      VipsImage* tinted = nullptr;
      VipsImage* photo = nullptr;
      vips_linear(base, &tinted, scale, offset, 3, "uchar", TRUE, nullptr);
      vips_copy(tinted, &photo, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
      g_object_unref(tinted);
      if (i % 10 == 0)
        vips_image_set_int(photo, VIPS_META_ORIENTATION, 6);
      char name[64];
      std::snprintf(name, sizeof name, "/photo%04d.jpg", i);
      if (vips_jpegsave(photo, (dir + name).c_str(), "Q", 92, nullptr) != 0)
        ok = false;
      g_object_unref(photo);
    }
    vips_thread_shutdown();
  };
  std::vector<std::thread> threads;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned t = 0; t < cores; ++t)
    threads.emplace_back(work);
  for (std::thread& t : threads)
    t.join();
  g_object_unref(base);
  return ok;
}

std::string FindCli(const char* argv0, const std::string& given) {
  if (!given.empty())
    return given;
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec)
    self = argv0;
  return (self.parent_path().parent_path() / "src/cli/orv-cli").string();
}

struct Pair {
  const char* name;
  std::string script;
};

// The up-to-date rerun: `count` small photos whose thumbnails are all up to date.
int RerunBench(const std::string& root, int count) {
  const std::string photos = root + "/rerun-photos";
  const std::string thumbs = root + "/rerun-thumbs";
  fs::create_directories(photos);
  fs::create_directories(thumbs);
  // One photo and its thumbnail, copied under every name: what is measured is the check.
  VipsImage* one = MakeBase(400, 300);
  vips_jpegsave(one, (photos + "/photo00000.jpg").c_str(), "Q", 85, nullptr);
  g_object_unref(one);
  orv::ThumbnailParams params;
  params.photosDir = photos;
  params.thumbDir = thumbs;
  params.prefix = "tn_";
  {
    const orv::Result<orv::ThumbnailPlan> plan = orv::PlanThumbnails(params);
    orv::ThumbnailObserver quiet;
    const std::atomic<bool> never{false};
    orv::RunThumbnails(params, *plan, quiet, never);
  }
  const std::string photoBytes = *orv::ReadWholeFile(photos + "/photo00000.jpg");
  const std::string thumbBytes = *orv::ReadWholeFile(thumbs + "/tn_photo00000.jpg");
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "photo%05d.jpg", i);
    names.emplace_back(name);
    if (!orv::WriteWholeFile(photos + "/" + name, photoBytes))
      return 1;
  }
  // The thumbnails a moment later, so that each is newer than its photo.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  for (const std::string& name : names) {
    if (!orv::WriteWholeFile(thumbs + "/tn_" + name, thumbBytes))
      return 1;
  }

  const auto orvRerun = [&](int jobs) {
    orv::ThumbnailParams p = params;
    p.jobs = jobs;
    const Clock::time_point start = Clock::now();
    const orv::Result<orv::ThumbnailPlan> plan = orv::PlanThumbnails(p);
    orv::ThumbnailObserver quiet;
    const std::atomic<bool> never{false};
    const orv::ThumbnailResult result = orv::RunThumbnails(p, *plan, quiet, never);
    const double seconds = Seconds(start);
    if (result.upToDate != static_cast<size_t>(count) || result.made != 0)
      std::printf("  rerun: %zu up to date, %zu made (expected %d up to date)\n", result.upToDate,
                  result.made, count);
    return seconds;
  };
  // The floor: the listing and a stat of each photo and of its thumbnail, nothing more.
  const auto bareStat = [&] {
    const Clock::time_point start = Clock::now();
    const orv::Result<std::vector<std::string>> listed = orv::ListDirectoryNames(photos);
    size_t newer = 0;
    struct stat photo {};
    struct stat thumb {};
    for (const std::string& name : *listed) {
      if (::stat((photos + "/" + name).c_str(), &photo) == 0 &&
          ::stat((thumbs + "/tn_" + name).c_str(), &thumb) == 0 &&
          thumb.st_mtim.tv_sec >= photo.st_mtim.tv_sec)
        ++newer;
    }
    const double seconds = Seconds(start);
    if (newer != static_cast<size_t>(count))
      std::printf("  stat floor saw %zu of %d\n", newer, count);
    return seconds;
  };
  constexpr int kRounds = 7;
  auto best = [&](auto&& f) {
    double b = 1e9;
    for (int r = 0; r < kRounds; ++r)
      b = std::min(b, f());
    return b;
  };
  const double floor = best(bareStat);
  const double orvAll = best([&] { return orvRerun(0); });
  const double orvOne = best([&] { return orvRerun(1); });
  std::printf("\nUp-to-date rerun over %d photos (best of %d, in-process):\n", count, kRounds);
  std::printf("  bare stat of photo + thumbnail %8.1f ms\n", floor * 1000);
  std::printf("  ORV, one job per core          %8.1f ms   %.2f x the stat\n", orvAll * 1000,
              orvAll / floor);
  std::printf("  ORV, one job                   %8.1f ms   %.2f x the stat\n", orvOne * 1000,
              orvOne / floor);
  return 0;
}

}  // namespace

int RunThumbsBench(int argc, char** argv) {
  int count = 200;
  int rerunCount = 10000;
  std::string cliGiven;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--count" && i + 1 < argc)
      count = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--rerun-count" && i + 1 < argc)
      rerunCount = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--cli" && i + 1 < argc)
      cliGiven = argv[++i];
    else if (arg == "--keep")
      keep = true;
  }
  const std::string cli = FindCli(argv[0], cliGiven);
  if (!fs::exists(cli)) {
    std::fprintf(stderr, "orv_bench --thumbs: %s not found; build orv-cli or pass --cli\n",
                 cli.c_str());
    return 1;
  }
  std::string pattern = (fs::temp_directory_path() / "orv-thumbs-bench-XXXXXX").string();
  const std::string root = mkdtemp(pattern.data());
  const std::string photos = root + "/photos";
  fs::create_directories(photos);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::printf("Making %d photos of 4000 x 3000 in %s ...\n", count, photos.c_str());
  std::fflush(stdout);
  const Clock::time_point made = Clock::now();
  // Made by a child process: this one stays small, so that what the contenders' processes
  // report as their peak size is their own (a forked child starts with its parent's pages).
  const pid_t maker = fork();
  if (maker == 0) {
    const bool ok = vips_init(argv[0]) == 0 && WritePhotos(photos, count, 4000, 3000);
    _exit(ok ? 0 : 1);
  }
  int makerStatus = 1;
  if (maker < 0 || waitpid(maker, &makerStatus, 0) != maker || makerStatus != 0) {
    std::fprintf(stderr, "orv_bench --thumbs: could not write the photos\n");
    return 1;
  }
  uintmax_t bytes = 0;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(photos)) {
    bytes += entry.file_size();
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::printf("  made in %.1f s, %.1f MB on disk\n", Seconds(made),
              static_cast<double>(bytes) / 1e6);
  {
    std::ofstream list(root + "/list.txt");
    for (const std::string& name : names)
      list << name << "\n";
  }

  const std::string p = std::to_string(cores);
  const std::string xargs = "cd " + Quoted(photos) + " && xargs -a ../list.txt -P " + p + " -I{} ";
  std::vector<Pair> pairs;
  pairs.push_back({"orv-cli thumbs", Quoted(cli) + " thumbs " + Quoted(photos) + " --out " +
                                         Quoted(root + "/orv") +
                                         " --prefix tn_ --size 120x120 --quality 85 --force"});
  if (HasTool("vipsthumbnail")) {
    fs::create_directories(root + "/vips");
    pairs.push_back({"vipsthumbnail", xargs + "vipsthumbnail {} -s 120x120 -o " +
                                          Quoted(root + "/vips/tn_%s.jpg[Q=85,strip]")});
  }
  if (HasTool("gm")) {
    fs::create_directories(root + "/gm");
    pairs.push_back(
        {"gm convert -size 240x240", "export OMP_NUM_THREADS=1; " + xargs +
                                         "gm convert -size 240x240 {} -auto-orient -thumbnail "
                                         "120x120 -quality 85 -strip " +
                                         Quoted(root + "/gm") + "/tn_{}"});
  }
  if (HasTool("djpeg"))
    pairs.push_back({"djpeg -scale 1/8 (floor)", xargs + "djpeg -scale 1/8 -outfile /dev/null {}"});

  constexpr int kRounds = 5;
  // A warm page cache for every contender alike.
  RunShell("cat " + Quoted(photos) + "/* > /dev/null");
  std::printf(
      "\n%d photos into 120 x 120, quality 85, %u cores (one process per photo for "
      "the others), median of %d rounds:\n",
      count, cores, kRounds);
  // Rounds of every contender in turn, so that a change in the machine's load falls on all of
  // them alike; each is judged by its median round.
  std::vector<std::vector<double>> times(pairs.size());
  std::vector<ChildRun> best(pairs.size());
  for (int r = 0; r < kRounds; ++r) {
    for (size_t k = 0; k < pairs.size(); ++k) {
      const ChildRun run = RunShell(pairs[k].script + " >/dev/null 2>&1");
      if (run.status != 0)
        std::printf("  %s exited with %d\n", pairs[k].name, run.status);
      times[k].push_back(run.seconds);
      best[k].peakKb = std::max(best[k].peakKb, run.peakKb);
    }
  }
  for (size_t k = 0; k < pairs.size(); ++k) {
    std::sort(times[k].begin(), times[k].end());
    best[k].seconds = times[k][times[k].size() / 2];
  }
  double fastestTool = 1e9;
  double floor = 0;
  for (size_t k = 1; k < pairs.size(); ++k) {
    if (std::strncmp(pairs[k].name, "djpeg", 5) == 0)
      floor = best[k].seconds;
    else
      fastestTool = std::min(fastestTool, best[k].seconds);
  }
  for (size_t k = 0; k < pairs.size(); ++k) {
    std::printf("  %-26s %7.3f s  %7.1f images/s  %.2f x ORV\n", pairs[k].name, best[k].seconds,
                count / best[k].seconds, best[k].seconds / best[0].seconds);
  }
  std::printf("  ORV peak resident size: %.1f MB\n", static_cast<double>(best[0].peakKb) / 1024);
  if (fastestTool < 1e9)
    std::printf("  ORV / fastest tool: %.2f (goal <= 1.0)\n", best[0].seconds / fastestTool);
  if (floor > 0)
    std::printf("  ORV / decode floor: %.2f (goal <= 1.3)\n", best[0].seconds / floor);
  std::fflush(stdout);

  if (vips_init(argv[0]) != 0)
    return 1;
  vips_cache_set_max(0);
  const int rerun = RerunBench(root, rerunCount);
  std::error_code ec;
  if (keep)
    std::printf("\nThe photos and thumbnails stay in %s\n", root.c_str());
  else
    fs::remove_all(root, ec);
  vips_shutdown();
  return rerun;
}
