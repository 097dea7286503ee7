// The Album View, whole processes side by side in one run: `orv-cli album` making thumbnails
// at 1x and 2x and web copies in two sizes of 200 photos of 12 megapixels (one nested folder,
// every tenth photo turned by EXIF orientation 6), against the floor of decoding each photo
// and encoding its largest web copy (djpeg at the smallest M/8 scale that still gives the
// copy's size, piped into cjpeg at the album's quality, through xargs -P); then the rerun with
// nothing changed against a bare stat of every photo and every file of the output (find
// -printf). Each pair runs on the same cores (taskset), at each core count asked for, in
// interleaved rounds; each is judged by its median round, and the clean run's CPU time (user
// and system, its children's included) is set beside the floor's, which tells the work done
// apart from how well the cores were kept busy. Then the same rerun over a large
// album (10,000 small photos, a quarter in a nested folder: what is timed is the check, not a
// decode) against the same stat of every photo and output.
//   orv_bench --album [--count N] [--rerun-count N] [--rounds N] [--cores 1,2,5,...]
//                     [--only clean|rerun] [--cli PATH] [--keep]
#include "AlbumBench.h"

#include <sys/wait.h>
#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BenchProcess.h"

namespace orv::bench {

namespace fs = std::filesystem;

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

std::vector<int> CoreCounts(const std::string& text, int cores) {
  std::vector<int> counts;
  std::stringstream list(text);
  for (std::string item; std::getline(list, item, ',');) {
    const int n = std::atoi(item.c_str());
    if (n >= 1 && n <= cores && std::find(counts.begin(), counts.end(), n) == counts.end())
      counts.push_back(n);
  }
  if (counts.empty())
    counts.push_back(cores);
  return counts;
}

// The cores 0 to n - 1, for taskset.
std::string Cpus(int n) {
  return n == 1 ? std::string("0") : "0-" + std::to_string(n - 1);
}

// The rerun with nothing changed of an album of `count` small photos, against a bare stat of
// every photo and output, at each core count.
void LargeRerun(const std::string& root, int count, int rounds, const std::string& cli,
                const std::vector<int>& coreCounts, const char* argv0) {
  const std::string photos = root + "/rerun-photos";
  const std::string site = root + "/rerun-site";
  fs::create_directories(photos + "/nested");
  // One small photo under every name, made by a child, so that what is timed is ORV's own.
  const std::string made = root + "/rerun-one";
  fs::create_directories(made);
  const pid_t maker = fork();
  if (maker == 0)
    _exit(vips_init(argv0) == 0 && WritePhotos(made, 1, 400, 300) ? 0 : 1);
  int status = 1;
  std::string one;
  if (maker > 0 && waitpid(maker, &status, 0) == maker && status == 0) {
    for (const auto& entry : fs::directory_iterator(made))
      one = entry.path().string();
  }
  if (one.empty()) {
    std::fprintf(stderr, "orv_bench --album: could not write the photo of the rerun\n");
    return;
  }
  for (int i = 0; i < count; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "%sphoto%05d.jpg", i % 4 == 0 ? "nested/" : "", i);
    fs::copy_file(one, photos + "/" + name, fs::copy_options::overwrite_existing);
  }
  std::printf(
      "\nRerun with nothing changed over %d small photos (a quarter nested), median of %d "
      "interleaved rounds, whole processes on the same cores:\n",
      count, rounds);
  if (RunShell(Quoted(cli) + " album " + Quoted(photos) + " " + Quoted(site) + " >/dev/null 2>&1")
          .status != 0) {
    std::printf("  the first run failed\n");
    return;
  }
  for (const int n : coreCounts) {
    const std::string pin = "taskset -c " + Cpus(n) + " ";
    const std::string album =
        pin + Quoted(cli) + " album " + Quoted(photos) + " " + Quoted(site) + " >/dev/null 2>&1";
    const std::string stat =
        pin + "find " + Quoted(photos) + " " + Quoted(site) + " -printf '%s %T@\\n' >/dev/null";
    std::vector<double> reruns, stats;
    for (int r = 0; r < rounds; ++r) {
      const ChildRun again = RunShell(album);
      const ChildRun statted = RunShell(stat);
      if (again.status != 0 || statted.status != 0)
        std::printf("  a run failed: rerun %d, stat %d\n", again.status, statted.status);
      reruns.push_back(again.seconds);
      stats.push_back(statted.seconds);
    }
    const double a = Median(reruns), st = Median(stats);
    std::printf("  %2d cores  rerun %7.3f s, stat  %7.3f s: %.2f x the stat  (goal <= 1.2)\n", n, a,
                st, a / st);
    std::fflush(stdout);
  }
}

bool MakeAlbumPhotos(const char* argv0, const std::string& photos, int count) {
  fs::create_directories(photos + "/nested");
  std::printf("Making %d photos of 4000 x 3000 in %s ...\n", count, photos.c_str());
  std::fflush(stdout);
  // Made by a child, so that what the contenders report is their own.
  const pid_t maker = fork();
  if (maker == 0)
    _exit(vips_init(argv0) == 0 && WritePhotos(photos, count, 4000, 3000) ? 0 : 1);
  int status = 1;
  if (maker < 0 || waitpid(maker, &status, 0) != maker || status != 0)
    return false;
  // A quarter of them in a folder of their own.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(photos)) {
    if (entry.is_regular_file())
      names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  for (size_t i = 0; i < names.size(); i += 4)
    fs::rename(photos + "/" + names[i], photos + "/nested/" + names[i]);
  RunShell("cat " + Quoted(photos) + "/*.jpg " + Quoted(photos) + "/nested/*.jpg > /dev/null");
  return true;
}

}  // namespace orv::bench

namespace fs = std::filesystem;
using namespace orv::bench;

int RunAlbumBench(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--peers")
      return RunAlbumPeersBench(argc, argv);
  }
  int count = 200;
  int rounds = 5;
  std::string coresGiven = "1,2,5";
  std::string cliGiven;
  bool keep = false;
  int rerunCount = 10000;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--count" && i + 1 < argc)
      count = std::max(2, std::atoi(argv[++i]));
    else if (arg == "--rounds" && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--cores" && i + 1 < argc)
      coresGiven = argv[++i];
    else if (arg == "--cli" && i + 1 < argc)
      cliGiven = argv[++i];
    else if (arg == "--keep")
      keep = true;
    else if (arg == "--rerun-count" && i + 1 < argc)
      rerunCount = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--only" && i + 1 < argc)
      only = argv[++i];
  }
  const std::string cli = FindCli(argv[0], cliGiven);
  if (!fs::exists(cli) || !HasTool("djpeg") || !HasTool("cjpeg") || !HasTool("taskset")) {
    std::fprintf(stderr, "orv_bench --album: needs %s, djpeg, cjpeg and taskset\n", cli.c_str());
    return 1;
  }
  const int cores = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
  std::vector<int> coreCounts = CoreCounts(coresGiven + "," + std::to_string(cores), cores);
  std::string pattern = (fs::temp_directory_path() / "orv-album-bench-XXXXXX").string();
  const std::string root = mkdtemp(pattern.data());
  const std::string photos = root + "/photos";
  if (only.empty() || only == "clean") {
    if (!MakeAlbumPhotos(argv[0], photos, count)) {
      std::fprintf(stderr, "orv_bench --album: could not write the photos\n");
      return 1;
    }
    {
      std::ofstream list(root + "/list.txt");
      for (const auto& entry : fs::recursive_directory_iterator(photos)) {
        if (entry.is_regular_file())
          list << entry.path().string() << "\n";
      }
    }

    // The album's defaults: the larger web copy 2560 px long, at quality 80.
    const int eighths = std::clamp((8 * 2560 + 3999) / 4000, 1, 8);
    const std::string site = root + "/site";
    const std::string floorOut = root + "/floor";
    std::printf(
        "\n%d photos (a quarter in a nested folder, every tenth turned), median of %d "
        "interleaved rounds, whole processes on the same cores:\n",
        count, rounds);
    for (const int n : coreCounts) {
      const std::string pin = "taskset -c " + Cpus(n) + " ";
      const std::string album = pin + Quoted(cli) + " album " + Quoted(photos) + " " +
                                Quoted(site) + " --jobs " + std::to_string(n) + " >/dev/null 2>&1";
      const std::string floor = pin + "xargs -a " + Quoted(root + "/list.txt") + " -P " +
                                std::to_string(n) + " -I{} sh -c 'djpeg -scale " +
                                std::to_string(eighths) + "/8 \"$1\" | cjpeg -quality 80 > " +
                                Quoted(floorOut) + "/\"$(basename \"$1\")\"' sh {}";
      const std::string stat =
          pin + "find " + Quoted(photos) + " " + Quoted(site) + " -printf '%s %T@\\n' >/dev/null";
      std::vector<double> clean, floors, reruns, stats, cleanCpu, floorCpu;
      for (int r = 0; r < rounds; ++r) {
        RunShell("rm -rf " + Quoted(site) + " " + Quoted(floorOut) + " && mkdir -p " +
                 Quoted(floorOut));
        const ChildRun made = RunShell(album);
        const ChildRun decoded = RunShell(floor);
        const ChildRun again = RunShell(album);
        const ChildRun statted = RunShell(stat);
        if (made.status != 0 || decoded.status != 0 || again.status != 0 || statted.status != 0) {
          std::printf("  a run failed: album %d, floor %d, rerun %d, stat %d\n", made.status,
                      decoded.status, again.status, statted.status);
        }
        clean.push_back(made.seconds);
        floors.push_back(decoded.seconds);
        cleanCpu.push_back(made.cpuSeconds);
        floorCpu.push_back(decoded.cpuSeconds);
        reruns.push_back(again.seconds);
        stats.push_back(statted.seconds);
      }
      const double c = Median(clean), f = Median(floors), a = Median(reruns), s = Median(stats);
      std::printf("  %2d cores  clean %7.2f s, floor %7.2f s: %.2f x the floor (goal <= 1.3)\n", n,
                  c, f, c / f);
      // The work each did, apart from how well it kept the cores busy.
      const double cc = Median(cleanCpu), fc = Median(floorCpu);
      std::printf("            CPU   %7.2f s, floor %7.2f s: %.2f x the floor's CPU time\n", cc, fc,
                  cc / fc);
      std::printf("            rerun %7.3f s, stat  %7.3f s: %.2f x the stat  (goal <= 1.2)\n", a,
                  s, a / s);
      std::fflush(stdout);
    }
  }
  if (only.empty() || only == "rerun")
    LargeRerun(root, rerunCount, rounds, cli, coreCounts, argv[0]);
  if (keep) {
    std::printf("\nThe photos and the site stay in %s\n", root.c_str());
  } else {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  return 0;
}
