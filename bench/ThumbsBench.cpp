// Web images from photos, side by side in one run, every contender a whole process started as
// a user starts it and given the same cores (the CPU mask's first two, then all of it):
//  - at 120, 400, 1600 and 2560 px, `orv-cli thumbs` against the decode + encode floor, one
//    `djpeg -scale M/8 | cjpeg -quality 85` per photo at the factor the size allows (and, at
//    120 px, GraphicsMagick with its size hint), each of those through `xargs -P <cores>`;
//  - the album set (thumbnails at 1x and 2x, web copies 1280 and 2560 px long, the facts):
//    ORV's one decode per photo against ORV making each output with a decode of its own, and
//    against the floor of its largest output;
//  - a rerun over 10,000 unchanged photos (`orv-cli thumbs` and `orv-cli album`, each with the
//    manifest it keeps) against a bare stat of every photo (a C program that lists the folder
//    and stats each photo by its path, and `find -printf`) on one, two and every core, and the
//    peak memory of the runs.
//   orv_bench --thumbs [--count N] [--rerun-count N] [--rounds N] [--only TEXT]
//                      [--cli PATH/orv-cli] [--keep]
// The photos are made at run time: 4000 x 3000 JPEGs at quality 92, every tenth with EXIF
// orientation 6, each with its own colours. Each figure is the median of the rounds, the
// contenders taken in turn within each round. The album set runs in a child of this program
// (orv_bench --thumbs --album-child PHOTOS OUT [--separate]), the photo job as the album runs it.
#include "ThumbsBench.h"

#include "BenchProcess.h"

#include <fcntl.h>
#include <sched.h>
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

#include "core/imaging/PhotoJob.h"
#include "core/platform/DirectoryListing.h"
#include "core/platform/FileContent.h"
#include "core/platform/HelperThread.h"

extern char** environ;

namespace fs = std::filesystem;

namespace orv::bench {

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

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
  run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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

}  // namespace orv::bench

namespace {

using namespace orv::bench;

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

}  // namespace

namespace orv::bench {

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
  const int cores = orv::UsableCores();
  for (int t = 0; t < cores; ++t)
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

}  // namespace orv::bench

namespace {

using namespace orv::bench;

// The cores of this process's CPU mask, in order.
std::vector<int> MaskCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cores;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    for (int c = 0; c < CPU_SETSIZE; ++c) {
      if (CPU_ISSET(c, &set))
        cores.push_back(c);
    }
  }
  if (cores.empty())
    cores.push_back(0);
  return cores;
}

std::string CoreList(const std::vector<int>& cores) {
  std::string list;
  for (const int c : cores)
    list += (list.empty() ? "" : ",") + std::to_string(c);
  return list;
}

// Runs `sh -c script` on `cores` only (as taskset does: everything it starts inherits the
// mask), and returns its wall time, its peak resident size and its status.
ChildRun RunOnCores(const std::string& script, const std::vector<int>& cores) {
  return RunShell("exec taskset -c " + CoreList(cores) + " sh -c " + Quoted(script));
}

struct Contender {
  std::string name;
  std::string script;
  bool orv = false;  // its peak memory is reported
};

// Each contender run `rounds` times, all of them in turn within each round, so that a change
// in the machine's load falls on all alike; the median of each.
std::vector<double> Measure(const std::vector<Contender>& contenders, const std::vector<int>& cores,
                            int rounds, long& orvPeakKb) {
  std::vector<std::vector<double>> times(contenders.size());
  for (int r = 0; r < rounds; ++r) {
    for (size_t k = 0; k < contenders.size(); ++k) {
      const ChildRun run = RunOnCores(contenders[k].script + " >/dev/null 2>&1", cores);
      if (run.status != 0)
        std::printf("  %s exited with %d\n", contenders[k].name.c_str(), run.status);
      times[k].push_back(run.seconds);
      if (contenders[k].orv)
        orvPeakKb = std::max(orvPeakKb, run.peakKb);
    }
  }
  std::vector<double> medians;
  for (std::vector<double>& t : times) {
    std::sort(t.begin(), t.end());
    medians.push_back(t[t.size() / 2]);
  }
  return medians;
}

// The numerator M of libjpeg's M/8 scale that a `side`-pixel output of a `stored`-pixel photo
// allows: the smallest that still gives at least the output's size.
int EighthsFor(int side, int stored) {
  return std::clamp((8 * side + stored - 1) / stored, 1, 8);
}

constexpr int kPhotoWidth = 4000;
constexpr int kPhotoHeight = 3000;

// The album set of one photo: thumbnails 1x and 2x, web copies 1280 and 2560 px long.
std::vector<orv::OutputRequest> AlbumOutputs(const std::string& name) {
  return {{"thumbs/" + name, {120, 120}, 85, orv::OutputFormat::Jpeg},
          {"thumbs2x/" + name, {240, 240}, 85, orv::OutputFormat::Jpeg},
          {"web1280/" + name, {1280, 1280}, 85, orv::OutputFormat::Jpeg},
          {"web2560/" + name, {2560, 2560}, 85, orv::OutputFormat::Jpeg}};
}

// orv_bench --thumbs --album-child PHOTOS OUT [--separate] [--rerun]: the album set of every
// JPEG in PHOTOS, made in OUT by the photo job; with --separate each output by a job (and so
// a decode) of its own; with --rerun what the manifest says is up to date is kept.
int AlbumChild(const std::string& photos, const std::string& out, bool separate, bool rerun) {
  orv::Result<orv::DirectoryNames> names = orv::ListDirectoryNameViews(
      photos, [](std::string_view n) { return n.size() > 4 && n.substr(n.size() - 4) == ".jpg"; });
  if (!names)
    return 1;
  std::vector<orv::PhotoJobParams> jobs(separate ? 4 : 1);
  for (size_t j = 0; j < jobs.size(); ++j) {
    orv::PhotoJobParams& params = jobs[j];
    params.photosDir = photos;
    params.outputDir = out;
    params.force = !rerun;
    params.useManifest = !separate;
    for (const std::string_view name : names->names) {
      std::vector<orv::OutputRequest> outputs = AlbumOutputs(std::string(name));
      if (separate)
        outputs = {outputs[j]};
      params.photos.push_back({std::string(name), std::move(outputs)});
    }
  }
  for (const orv::PhotoJobParams& params : jobs) {
    orv::Result<orv::PhotoJobPlan> plan = orv::PlanPhotoJob(params);
    if (!plan)
      return 1;
    orv::PhotoJobObserver quiet;
    const std::atomic<bool> never{false};
    orv::Result<orv::PhotoJobResult> result = orv::RunPhotoJob(params, *plan, quiet, never);
    if (!result || result->failed != 0)
      return 1;
  }
  return 0;
}

std::string Self() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("orv_bench") : self.string();
}

void PrintRatio(const char* what, double value, const char* goal) {
  std::printf("    %-44s %5.2f   (goal %s)\n", what, value, goal);
}

// The up-to-date rerun over `count` unchanged photos against a bare stat of every photo, each
// a whole process as a user starts it, on one core, two and every core of the mask. The floor is
// a C program that lists the folder and stats each photo (`find -printf` beside it).
void RerunBench(const std::string& root, int count, int rounds, const std::string& cli) {
  const std::string photos = root + "/rerun-photos";
  fs::create_directories(photos);
  // One small photo under every name: what is measured is the check, not the decode.
  VipsImage* one = MakeBase(400, 300);
  vips_jpegsave(one, (photos + "/photo00000.jpg").c_str(), "Q", 85, nullptr);
  g_object_unref(one);
  const std::string bytes = *orv::ReadWholeFile(photos + "/photo00000.jpg");
  for (int i = 1; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/photo%05d.jpg", i);
    (void)orv::WriteWholeFile(photos + name, bytes);
  }
  const std::vector<int> mask = MaskCores();
  const std::string album = Quoted(Self()) + " --thumbs --album-child " + Quoted(photos) + " " +
                            Quoted(root + "/rerun-album");
  const std::string thumbs = Quoted(cli) + " thumbs " + Quoted(photos) + " --out " +
                             Quoted(root + "/rerun-thumbs") + " --prefix tn_";
  // The album command as a user runs it: a program that loads the imaging module only when a
  // photo must be decoded, where this benchmark's child has libvips loaded from its start.
  const std::string site = Quoted(cli) + " album " + Quoted(photos) + " " +
                           Quoted(root + "/rerun-site") + " >/dev/null 2>&1";
  // Each first run is made whatever became of the one before, so that no rerun is timed
  // making everything in its first round.
  for (const std::string& first : {album, thumbs + " >/dev/null", site}) {
    if (RunOnCores(first, mask).status != 0)
      std::printf("  a first run of the rerun failed: %s\n", first.c_str());
  }
  // The rerun is timed as it decides: from the manifest the first run left.
  if (!fs::exists(root + "/rerun-thumbs/.orv-photos"))
    std::printf("  the thumbnails folder holds no manifest: the rerun judges every thumbnail\n");
  const std::vector<Contender> contenders = {
      {"bare stat of every photo (orv_floor stat)",
       Quoted(ORV_BENCH_FLOOR) + std::string(" stat ") + Quoted(photos)},
      {"bare stat of every photo (find -printf)",
       "find " + Quoted(photos) + " -maxdepth 1 -type f -printf '%s %T@\\n'"},
      {"orv-cli thumbs, rerun with its manifest", thumbs, true},
      {"orv-cli album, rerun with the manifest", site, true},
      {"photo job with the manifest (libvips linked)", album + " --rerun", true},
  };
  std::vector<std::vector<int>> coreSets = {{mask[0]}};
  if (mask.size() >= 2)
    coreSets.push_back({mask[0], mask[1]});
  if (mask.size() > 2)
    coreSets.push_back(mask);
  for (const std::vector<int>& cores : coreSets) {
    long peak = 0;
    const std::vector<double> t = Measure(contenders, cores, rounds, peak);
    std::printf(
        "\nUp-to-date rerun over %d unchanged photos, %zu cores (%s), median of %d rounds:\n",
        count, cores.size(), CoreList(cores).c_str(), rounds);
    for (size_t k = 0; k < contenders.size(); ++k)
      std::printf("  %-44s %8.1f ms\n", contenders[k].name.c_str(), t[k] * 1000);
    PrintRatio("orv-cli thumbs rerun / bare stat", t[2] / t[0], "<= 1.2");
    // The album's own goal is against a stat of every photo and every output: orv_bench --album.
    PrintRatio("orv-cli album rerun (pages too) / bare stat", t[3] / t[0],
               "none here, see --album");
    PrintRatio("photo job in a libvips process / bare stat", t[4] / t[0], "none, for comparison");
    PrintRatio("find -printf / bare stat", t[1] / t[0], "none, for comparison");
    std::fflush(stdout);
  }
}

}  // namespace

bool MakeUpToDatePhotos(const std::string& photos, const std::string& thumbs, int count) {
  static const bool started = vips_init("orv_bench") == 0;
  if (!started)
    return false;
  fs::create_directories(photos);
  fs::create_directories(thumbs);
  VipsImage* base = MakeBase(400, 300);
  VipsImage* small = nullptr;
  void* photo = nullptr;
  void* thumb = nullptr;
  size_t photoSize = 0;
  size_t thumbSize = 0;
  const bool made =
      base != nullptr && vips_jpegsave_buffer(base, &photo, &photoSize, "Q", 85, nullptr) == 0 &&
      vips_thumbnail_image(base, &small, 120, "height", 120, nullptr) == 0 &&
      vips_jpegsave_buffer(small, &thumb, &thumbSize, "Q", 85, "strip", TRUE, nullptr) == 0;
  for (VipsImage* image : {base, small}) {
    if (image != nullptr)
      g_object_unref(image);
  }
  bool ok = made;
  std::vector<std::string> names;
  for (int i = 0; ok && i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "photo%05d.jpg", i);
    names.emplace_back(name);
    ok = orv::WriteWholeFile(photos + "/" + name,
                             std::string_view(static_cast<const char*>(photo), photoSize))
             .ok();
  }
  // The thumbnails a moment later, so that each is newer than its photo.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  for (const std::string& name : names) {
    ok = ok && orv::WriteWholeFile(thumbs + "/tn_" + name,
                                   std::string_view(static_cast<const char*>(thumb), thumbSize))
                   .ok();
  }
  g_free(photo);
  g_free(thumb);
  return ok;
}

int RunThumbsBench(int argc, char** argv) {
  int count = 200;
  int rerunCount = 10000;
  int rounds = 5;
  std::string cliGiven;
  std::string only;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--album-child" && i + 2 < argc) {
      const std::string photos = argv[i + 1];
      const std::string out = argv[i + 2];
      bool separate = false;
      bool rerun = false;
      for (int k = i + 3; k < argc; ++k) {
        separate = separate || std::strcmp(argv[k], "--separate") == 0;
        rerun = rerun || std::strcmp(argv[k], "--rerun") == 0;
      }
      return AlbumChild(photos, out, separate, rerun);
    }
    if (arg == "--count" && i + 1 < argc)
      count = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--rerun-count" && i + 1 < argc)
      rerunCount = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--rounds" && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--only" && i + 1 < argc)
      only = argv[++i];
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
  for (const char* tool : {"djpeg", "cjpeg", "taskset"}) {
    if (!HasTool(tool)) {
      std::fprintf(stderr, "orv_bench --thumbs: %s is needed\n", tool);
      return 1;
    }
  }
  std::string pattern = (fs::temp_directory_path() / "orv-thumbs-bench-XXXXXX").string();
  const std::string root = mkdtemp(pattern.data());
  const std::string photos = root + "/photos";
  fs::create_directories(photos);
  std::printf("Making %d photos of %d x %d in %s ...\n", count, kPhotoWidth, kPhotoHeight,
              photos.c_str());
  std::fflush(stdout);
  const Clock::time_point made = Clock::now();
  // Made by a child process: this one stays small, so that what the contenders' processes
  // report as their peak size is their own (a forked child starts with its parent's pages).
  const pid_t maker = fork();
  if (maker == 0) {
    const bool ok =
        vips_init(argv[0]) == 0 && WritePhotos(photos, count, kPhotoWidth, kPhotoHeight);
    _exit(ok ? 0 : 1);
  }
  int makerStatus = 1;
  if (maker < 0 || waitpid(maker, &makerStatus, 0) != maker || makerStatus != 0) {
    std::fprintf(stderr, "orv_bench --thumbs: could not write the photos\n");
    return 1;
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(photos))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::printf("  made in %.1f s\n", Seconds(made));
  {
    std::ofstream list(root + "/list.txt");
    for (const std::string& name : names)
      list << name << "\n";
  }
  // A warm page cache for every contender alike.
  RunShell("cat " + Quoted(photos) + "/* > /dev/null");

  const std::vector<int> mask = MaskCores();
  std::vector<std::vector<int>> coreSets;
  if (mask.size() > 2)
    coreSets.push_back({mask[0], mask[1]});
  coreSets.push_back(mask);
  const auto wanted = [&only](const std::string& title) {
    return only.empty() || title.find(only) != std::string::npos;
  };
  for (const std::vector<int>& cores : coreSets) {
    const std::string p = std::to_string(cores.size());
    const std::string xargs =
        "cd " + Quoted(photos) + " && xargs -a ../list.txt -P " + p + " -I{} ";
    long orvPeak = 0;
    for (const int side : {120, 400, 1600, 2560}) {
      const std::string title = std::to_string(side) + " px";
      if (!wanted(title))
        continue;
      const std::string out = root + "/out" + std::to_string(side);
      fs::create_directories(out + "/floor");
      const std::string size = std::to_string(side) + "x" + std::to_string(side);
      const int m = EighthsFor(side, kPhotoWidth);
      std::vector<Contender> contenders = {
          {"orv-cli thumbs",
           Quoted(cli) + " thumbs " + Quoted(photos) + " --out " + Quoted(out + "/orv") +
               " --prefix tn_ --size " + size + " --quality 85 --force",
           true},
          {"djpeg -scale " + std::to_string(m) + "/8 | cjpeg",
           xargs + "sh -c 'djpeg -scale " + std::to_string(m) + "/8 \"$1\" | cjpeg -quality 85 > " +
               Quoted(out + "/floor") + "/\"$1\"' sh {}"},
      };
      const bool gm = side == 120 && HasTool("gm");
      if (gm) {
        fs::create_directories(out + "/gm");
        const std::string hint = std::to_string(2 * side) + "x" + std::to_string(2 * side);
        contenders.push_back({"gm convert -size " + hint,
                              "export OMP_NUM_THREADS=1; " + xargs + "gm convert -size " + hint +
                                  " {} -auto-orient -thumbnail " + size + " -quality 85 -strip " +
                                  Quoted(out + "/gm") + "/tn_{}"});
      }
      const std::vector<double> t = Measure(contenders, cores, rounds, orvPeak);
      std::printf("\n%d photos into %s, quality 85, %s cores (%s), median of %d rounds:\n", count,
                  size.c_str(), p.c_str(), CoreList(cores).c_str(), rounds);
      for (size_t k = 0; k < contenders.size(); ++k)
        std::printf("  %-44s %7.3f s  %6.1f photos/s\n", contenders[k].name.c_str(), t[k],
                    count / t[k]);
      PrintRatio("ORV / decode + encode floor", t[0] / t[1], "<= 1.2");
      if (gm)
        PrintRatio("ORV / gm with its size hint", t[0] / t[2], "<= 0.85");
    }
    if (wanted("album")) {
      const std::string out = root + "/album";
      fs::create_directories(out + "/floor");
      const std::string child = Quoted(Self()) + " --thumbs --album-child " + Quoted(photos) + " ";
      const int m = EighthsFor(2560, kPhotoWidth);
      const std::vector<Contender> contenders = {
          {"ORV album set, one decode per photo", child + Quoted(out + "/one"), true},
          {"ORV album set, one decode per output", child + Quoted(out + "/each") + " --separate",
           true},
          {"floor of its largest: djpeg -scale " + std::to_string(m) + "/8 | cjpeg",
           xargs + "sh -c 'djpeg -scale " + std::to_string(m) + "/8 \"$1\" | cjpeg -quality 85 > " +
               Quoted(out + "/floor") + "/\"$1\"' sh {}"},
      };
      const std::vector<double> t = Measure(contenders, cores, rounds, orvPeak);
      std::printf(
          "\n%d photos into the album set (120, 240, 1280, 2560 px and the facts), %s cores "
          "(%s), median of %d rounds:\n",
          count, p.c_str(), CoreList(cores).c_str(), rounds);
      for (size_t k = 0; k < contenders.size(); ++k)
        std::printf("  %-44s %7.3f s  %6.1f photos/s\n", contenders[k].name.c_str(), t[k],
                    count / t[k]);
      PrintRatio("one decode / one decode per output", t[0] / t[1], "<= 0.6");
      PrintRatio("one decode / floor of the largest output", t[0] / t[2], "<= 1.3");
    }
    std::printf("  ORV's peak resident size on %s cores: %.1f MB\n", p.c_str(),
                static_cast<double>(orvPeak) / 1024);
    std::fflush(stdout);
  }

  if (wanted("rerun")) {
    if (vips_init(argv[0]) != 0)
      return 1;
    RerunBench(root, rerunCount, std::max(rounds, 7), cli);
  }
  std::error_code ec;
  if (keep)
    std::printf("\nThe photos and images stay in %s\n", root.c_str());
  else
    fs::remove_all(root, ec);
  return 0;
}
