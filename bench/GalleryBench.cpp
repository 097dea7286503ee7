// Each main job of ORV against its floor, the least work that gives the same result, timed two
// ways: inside this process (the core's own work), and as a whole process, the program started
// as a user starts it against a floor program (orv_floor, in C) started the same way:
//   orv-cli --version and orv-cli settings against a C program that prints a line;
//   the desktop program, from its start to its first window on an X server (Xvfb), against a
//     bare Qt dialog;
//   build of 100,000 and of 10,000 thumbnails (4 x 4), and Frame View of 10,000, against
//     writing the same number of bytes into the same number of files, one write per file;
//     the 10,000 rows again against a floor that first reads the thumbnails folder's names;
//     for comparison (no goal), the same against floors that also write on as many threads as
//     ORV writes its pages with;
//   the thumbnails scan of 100,000 names against readdir and a case-insensitive sort (as a
//     process, a build whose first page cannot be opened: it ends after the scan);
//   `orv-cli rename` of 10,000 files, undo journal and all, against a bare renameat2 loop
//     over the bare names inside the open folder (no journal, no listing), and for comparison
//     against the same loop after a listing of the folder;
//   `orv-cli rename --dry-run` of 10,000 files against readdir and a sort;
//   `orv-cli thumbs` over 200 photos whose thumbnails are all up to date against a stat of
//     each photo and its thumbnail.
// Every contender runs on the CPUs of this process's mask (taskset sets it; --cores takes the
// first N of them); job and floor run in rounds, interleaved (the order turns from round to
// round), on the same file system; the table gives each side's median and the median of the
// rounds' ratios.
// orv_bench --thumbs and --album time the photo jobs (ThumbsBench.cpp, AlbumBench.cpp).
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "AlbumBench.h"
#include "ProcessRun.h"
#include "ThumbsBench.h"
#include "cli/Cli.h"
#include "core/Version.h"
#include "core/generator/GalleryBuild.h"
#include "core/generator/ImageList.h"
#include "core/generator/PageFiles.h"
#include "core/imaging/ThumbnailJob.h"
#include "core/platform/DirectoryListing.h"
#include "core/platform/FileContent.h"
#include "core/platform/FileSystem.h"
#include "core/platform/HelperThread.h"
#include "core/platform/Strings.h"

namespace {

class NoMessages : public orv::Messages {
 public:
  orv::MessageAnswer Show(const orv::Message&) override { return orv::MessageAnswer::Ok; }
};

class NoDesktop : public orv::Desktop {
 public:
  bool OpenDocument(const std::string&) override { return true; }
  orv::Status StartProgram(const std::string&, const std::vector<std::string>&) override {
    return orv::Ok();
  }
  orv::Status OpenInTextEditor(const std::string&) override { return orv::Ok(); }
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "orv_bench: %s\n", what.c_str());
  std::exit(1);
}

void MakeEmptyFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    Fail("cannot create " + path);
  ::close(fd);
}

// `count` empty thumbnails named out of order, as a camera's files come after copying.
void MakeThumbnails(const std::string& dir, int count) {
  std::filesystem::create_directories(dir);
  char name[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "/tn_photo %06d.jpg", (i * 7919) % count);
    MakeEmptyFile(dir + name);
  }
}

// The temporary tree, removed at exit.
struct Tree {
  explicit Tree(const std::string& parent) {
    std::string pattern = parent + "/orv-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
      Fail("cannot make a directory in " + parent);
    root = pattern;
  }
  ~Tree() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::string Dir(const std::string& name) const {
    const std::string dir = root + "/" + name;
    std::filesystem::create_directories(dir);
    return dir;
  }
  std::string root;
};

orv::GallerySettings BuildSettings(const std::string& thumbs, const std::string& out,
                                   bool galleryView) {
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
  s.imageLayout.galleryView = galleryView;
  return s;
}

void Build(orv::GallerySettings settings) {
  orv::RunState run;
  NoMessages messages;
  NoDesktop desktop;
  if (!orv::CreatePages(settings, run, messages, desktop).ok())
    Fail("build failed");
}

// The sizes of the files in `dir`.
std::vector<size_t> FileSizes(const std::string& dir) {
  std::vector<size_t> sizes;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    sizes.push_back(static_cast<size_t>(e.file_size()));
  return sizes;
}

// Writes files of `sizes` into `dir`, one open, one write and one close each.
class WriteFloor {
 public:
  WriteFloor(std::string dir, std::vector<size_t> sizes) : dir_(std::move(dir)), sizes_(sizes) {
    size_t largest = 0;
    for (size_t s : sizes_)
      largest = std::max(largest, s);
    bytes_.assign(largest, 'x');
    for (size_t i = 0; i < sizes_.size(); ++i)
      paths_.push_back(dir_ + "/page" + std::to_string(i) + ".htm");
  }
  void operator()() const { Write(0, 1); }
  // The same files shared out among `threads` threads, each writing every threads-th file.
  void operator()(int threads) const {
    std::vector<std::thread> others;
    for (int k = 1; k < threads; ++k)
      others.emplace_back([this, k, threads] { Write(static_cast<size_t>(k), threads); });
    Write(0, threads);
    for (std::thread& t : others)
      t.join();
  }
  size_t TotalBytes() const {
    size_t total = 0;
    for (size_t s : sizes_)
      total += s;
    return total;
  }
  size_t Files() const { return sizes_.size(); }

 private:
  void Write(size_t first, int step) const {
    for (size_t i = first; i < sizes_.size(); i += static_cast<size_t>(step)) {
      const int fd = ::open(paths_[i].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (fd < 0 || ::write(fd, bytes_.data(), sizes_[i]) != static_cast<ssize_t>(sizes_[i]))
        Fail("floor write failed");
      ::close(fd);
    }
  }

  std::string dir_;
  std::vector<size_t> sizes_;
  std::vector<std::string> paths_;
  std::string bytes_;
};

// Reads the names of `dir` and keeps none: what a listing costs the system alone.
void BareListing(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr)
    Fail("cannot list " + dir);
  size_t entries = 0;
  while (::readdir(d) != nullptr)
    ++entries;
  ::closedir(d);
  if (entries == 0)
    Fail("empty listing of " + dir);
}

std::vector<std::string> ListAndSort(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr)
    Fail("cannot list " + dir);
  while (struct dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.emplace_back(e->d_name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end(), orv::WindowsNameLess);
  return names;
}

// The undo journals of an in-process rename go to journalDir; other commands keep none.
int RunCli(const std::vector<std::string>& args, const std::string& journalDir = {}) {
  std::ofstream null("/dev/null");
  NoDesktop desktop;
  return orv::cli::RunCli(args, null, null, desktop, journalDir);
}

double Seconds(const std::function<void()>& job) {
  const auto start = std::chrono::steady_clock::now();
  job();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// What the benchmark was asked for.
struct Options {
  std::string dir = "/tmp";
  int rounds = 5;
  std::string only;        // keep the rows whose job holds this text
  std::vector<int> cores;  // run the table on the first N CPUs of the mask, for each N
  // Another build of ORV whose programs run beside this one's in the whole-process rows.
  std::string compare;
};

// The programs the whole-process rows start.
struct Programs {
  std::string cli = ORV_BENCH_CLI;
  std::string gui = ORV_BENCH_GUI;  // empty without the desktop program
  std::string floor = ORV_BENCH_FLOOR;
  std::string dialogFloor = ORV_BENCH_DIALOG_FLOOR;
  std::string otherCli, otherGui;  // --compare
  std::string otherName;
};

struct Goal {
  std::string job;
  std::string floor;
  double limit;  // 0: a row for comparison, with no goal
};

const Options* options = nullptr;

bool Wanted(const std::string& job) {
  return job.find(options->only) != std::string::npos;
}

// One side of a row: how ORV was run, and a run that gives its seconds.
struct Contender {
  std::string how;
  std::function<double()> run;
};

std::function<double()> InProcess(std::function<void()> job) {
  return [job = std::move(job)] { return Seconds(job); };
}

std::function<double()> AsProcess(bench::Program program) {
  return [program = std::move(program)] { return bench::TimeProgram(program); };
}

void PrintRow(const Goal& goal, const std::string& how, double orv, double floor, double ratio) {
  std::string verdict = "for comparison";
  if (goal.limit > 0) {
    char text[32];
    std::snprintf(text, sizeof text, "<= %.1f %s", goal.limit,
                  ratio <= goal.limit ? "met" : "MISSED");
    verdict = text;
  }
  std::printf("| %-34s | %-14s | %9.1f ms | %-40s | %9.1f ms | %5.2f | %s |\n", goal.job.c_str(),
              how.c_str(), orv * 1e3, goal.floor.c_str(), floor * 1e3, ratio, verdict.c_str());
  std::fflush(stdout);
}

// Runs the contenders and the floor `rounds` times, turning the order from round to round;
// with `afterEach` (untimed, after every ORV run) each ORV run is followed by the floor
// instead, as a floor that undoes ORV's work needs.
void Contest(const Goal& goal, const std::vector<Contender>& orv,
             const std::function<double()>& floor, int rounds,
             const std::function<void()>& afterEach = nullptr) {
  const size_t n = orv.size();
  std::vector<std::vector<double>> times(n), ratios(n);
  std::vector<double> floorTimes;
  for (int r = 0; r < rounds; ++r) {
    if (afterEach) {
      for (size_t k = 0; k < n; ++k) {
        times[k].push_back(orv[k].run());
        afterEach();
        floorTimes.push_back(floor());
        ratios[k].push_back(times[k].back() / floorTimes.back());
      }
      continue;
    }
    // Contender k of n + 1 (the floor last) runs at place (k + r) mod (n + 1).
    std::vector<double> got(n + 1);
    for (size_t place = 0; place <= n; ++place) {
      const size_t k = (place + n + 1 - static_cast<size_t>(r) % (n + 1)) % (n + 1);
      got[k] = k == n ? floor() : orv[k].run();
    }
    floorTimes.push_back(got[n]);
    for (size_t k = 0; k < n; ++k) {
      times[k].push_back(got[k]);
      ratios[k].push_back(got[k] / got[n]);
    }
  }
  for (size_t k = 0; k < n; ++k)
    PrintRow(goal, orv[k].how, Median(times[k]), Median(floorTimes), Median(ratios[k]));
}

// The whole-process contenders of a row: this build's program with `args`, and the other
// build's beside it when one was given.
std::vector<Contender> CliContenders(const Programs& programs, const std::vector<std::string>& args,
                                     const std::vector<std::string>& env = {},
                                     int expectedStatus = 0) {
  std::vector<Contender> contenders;
  const auto add = [&](const std::string& how, const std::string& cli) {
    bench::Program program{{cli}, env, "", expectedStatus};
    program.argv.insert(program.argv.end(), args.begin(), args.end());
    contenders.push_back({how, AsProcess(program)});
  };
  add("process", programs.cli);
  if (!programs.otherCli.empty())
    add(programs.otherName, programs.otherCli);
  return contenders;
}

bench::Program Floor(const Programs& programs, std::vector<std::string> args) {
  args.insert(args.begin(), programs.floor);
  return bench::Program{std::move(args), {}, "", 0};
}

void WriteText(const std::string& path, const std::string& text) {
  if (!orv::WriteWholeFile(path, text))
    Fail("cannot write " + path);
}

// The environment both sides of a whole-process row get: the tree's own configuration, state
// and home folders, so that no file of the user's is read or written.
std::vector<std::string> TreeEnvironment(const Tree& tree) {
  return {"HOME=" + tree.Dir("home"), "XDG_CONFIG_HOME=" + tree.Dir("config"),
          "XDG_STATE_HOME=" + tree.Dir("state"), "XDG_CACHE_HOME=" + tree.Dir("cache")};
}

void StartRows(const Tree& tree, const Programs& programs, bench::XServer* x, int rounds) {
  const std::vector<std::string> env = TreeEnvironment(tree);
  const std::string version = std::string("orv-cli ") + orv::kVersion;
  const Goal versionGoal{"orv-cli --version", "C program that prints a line", 2.0};
  if (Wanted(versionGoal.job)) {
    Contest(versionGoal, CliContenders(programs, {"--version"}, env),
            AsProcess(Floor(programs, {"print", version})), rounds * 4);
  }
  const Goal settingsGoal{"orv-cli settings", "C program that prints a line", 2.0};
  if (Wanted(settingsGoal.job)) {
    Contest(settingsGoal, CliContenders(programs, {"settings"}, env),
            AsProcess(Floor(programs, {"print", version})), rounds * 4);
  }
  const Goal desktopGoal{"desktop program, to its window", "bare Qt dialog", 1.2};
  if (!Wanted(desktopGoal.job) || programs.gui.empty())
    return;
  if (x == nullptr) {
    std::printf("| %-34s | (no X server: not timed) |\n", desktopGoal.job.c_str());
    return;
  }
  std::vector<std::string> desktopEnv = env;
  desktopEnv.push_back(x->DisplayVariable());
  desktopEnv.push_back("QT_QPA_PLATFORM=xcb");
  // Started in a folder of its own, so that no orv.ini or help page of the benchmark's folder
  // is found.
  const std::string folder = tree.Dir("desktop");
  const auto window = [&](const std::string& path) {
    bench::Program program{{path}, desktopEnv, folder};
    return [x, program] { return x->TimeToFirstWindow(program); };
  };
  std::vector<Contender> contenders{{"process", window(programs.gui)}};
  if (!programs.otherGui.empty())
    contenders.push_back({programs.otherName, window(programs.otherGui)});
  Contest(desktopGoal, contenders, window(programs.dialogFloor), rounds * 2);
}

// What the floor of a build does besides writing the bytes one file after another.
struct FloorKind {
  // First read the thumbnails folder's names (readdir alone, no sort): a build cannot know its
  // pages without that listing, whose system time alone is about a tenth of writing 10,000
  // thumbnails' pages on tmpfs.
  bool listing = false;
  // Share the files out among this many threads, as many as ORV writes pages with.
  int threads = 1;
};

// The settings of a build as `orv-cli save` writes them, for the process to read.
std::string SavedConfig(const Tree& tree, const orv::GallerySettings& s, const std::string& name) {
  const std::string path = tree.root + "/" + name + ".orv";
  const std::vector<std::string> args = {
      "save",  path,
      "--set", "outputDir=" + s.paths.outputDir,
      "--set", "thumbDir=" + s.paths.thumbDir,
      "--set", "thumbPrefix=" + s.paths.thumbPrefix,
      "--set", "thumbWebPath=" + s.paths.thumbWebPath,
      "--set", "fullSizeWebPath=" + s.paths.fullSizeWebPath,
      "--set", "startFileName=" + s.pageSetup.startFileName,
      "--set", "pageTitle=" + s.pageSetup.pageTitle,
      "--set", "headerText=" + s.pageSetup.headerText,
      "--set", "imageRows=" + s.imageLayout.imageRows,
      "--set", "imageCols=" + s.imageLayout.imageCols,
      "--set", std::string("galleryView=") + (s.imageLayout.galleryView ? "1" : "0")};
  if (RunCli(args) != 0)
    Fail("cannot save " + path);
  return path;
}

void BuildRows(const Tree& tree, const Programs& programs, const Goal& goal, int count,
               bool galleryView, int rounds, FloorKind kind = {}) {
  if (!Wanted(goal.job))
    return;
  const std::string thumbs = tree.Dir("thumbs" + std::to_string(count));
  if (!std::filesystem::exists(thumbs + "/tn_photo 000000.jpg"))
    MakeThumbnails(thumbs, count);
  const std::string name = (galleryView ? "gallery" : "frames") + std::to_string(count);
  const std::string out = tree.Dir(name);
  const std::string floorDir = tree.Dir(name + "-floor");
  const orv::GallerySettings settings = BuildSettings(thumbs, out, galleryView);
  Build(settings);
  const std::vector<size_t> sizes = FileSizes(out);
  const WriteFloor floor(floorDir, sizes);
  Contest(goal, {{"in-process", InProcess([&] { Build(settings); })}}, InProcess([&] {
            if (kind.listing)
              BareListing(thumbs);
            floor(kind.threads);
          }),
          rounds);

  std::string sizesText;
  for (size_t size : sizes)
    sizesText += std::to_string(size) + "\n";
  const std::string sizesFile = tree.root + "/" + name + ".sizes";
  WriteText(sizesFile, sizesText);
  std::vector<std::string> floorArgs = {"write", floorDir, sizesFile, std::to_string(kind.threads)};
  if (kind.listing)
    floorArgs.push_back(thumbs);
  const std::string config = SavedConfig(tree, settings, name);
  Contest(goal, CliContenders(programs, {"build", "--config", config}, TreeEnvironment(tree)),
          AsProcess(Floor(programs, floorArgs)), rounds);
}

void ScanRows(const Tree& tree, const Programs& programs, int rounds) {
  const Goal goal{"scan of 100,000 names", "readdir + case-insensitive sort", 1.1};
  if (!Wanted(goal.job))
    return;
  const std::string thumbs = tree.Dir("thumbs100000");
  if (!std::filesystem::exists(thumbs + "/tn_photo 000000.jpg"))
    MakeThumbnails(thumbs, 100000);
  const orv::GallerySettings settings = BuildSettings(thumbs, tree.root, true);
  NoMessages messages;
  Contest(goal, {{"in-process", InProcess([&] {
                    orv::ImageList list(settings.paths);
                    if (!list.ScanThumbnailsDirectory(messages))
                      Fail("scan failed");
                  })}},
          InProcess([&] { ListAndSort(thumbs); }), rounds);
  // A folder where the first page goes ends the build right after the scan, with status 1.
  const std::string out = tree.Dir("scan-out");
  std::filesystem::create_directories(out + "/gallery1.htm");
  const std::string config = SavedConfig(tree, BuildSettings(thumbs, out, true), "scan");
  Contest(goal, CliContenders(programs, {"build", "--config", config}, TreeEnvironment(tree), 1),
          AsProcess(Floor(programs, {"list", thumbs})), rounds);
}

void RenameRows(const Tree& tree, const Programs& programs, int rounds) {
  const Goal renameGoal{"rename of 10,000 files", "bare renameat2 loop, no journal", 1.1};
  const Goal listedGoal{"rename, 10,000, listing floor", "readdir, then the renameat2 loop", 0};
  const Goal dryGoal{"rename --dry-run of 10,000 files", "readdir + sort", 1.5};
  if (!Wanted(renameGoal.job) && !Wanted(dryGoal.job) && !Wanted(listedGoal.job))
    return;
  constexpr int kFiles = 10000;
  const std::string dir = tree.Dir("rename");
  char name[64];
  for (int i = 0; i < kFiles; ++i) {
    std::snprintf(name, sizeof name, "/IMG_%05d.jpg", (i * 7919) % kFiles);
    MakeEmptyFile(dir + name);
  }
  // The run's undo journal goes into the tree, on the same file system as the files.
  const std::string journalDir = tree.Dir("journals");
  const std::vector<std::string> original = ListAndSort(dir);
  // The ORV run numbers the files in name order, so the k-th name after it is the k-th before.
  std::vector<std::string> from;
  const std::vector<std::string>& to = original;
  // The least any run does: each file renamed back by its bare name inside the open folder,
  // never replacing one.
  const int folder = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0)
    Fail("cannot open the rename folder");
  const auto bareBack = [&] {
    for (size_t k = 0; k < from.size(); ++k) {
      if (::renameat2(folder, from[k].c_str(), folder, to[k].c_str(), RENAME_NOREPLACE) != 0)
        Fail("rename back failed");
    }
  };
  const auto planBack = [&] {
    from = ListAndSort(dir);
    if (from.size() != to.size())
      Fail("rename lost a file");
  };
  const std::vector<std::string> renameArgs = {"rename", dir, "--new-name", "trip"};
  // The floor renames the files back, so each side leaves the folder as the other needs it.
  const auto renameRun = [&] {
    if (RunCli(renameArgs, journalDir) != 0)
      Fail("rename failed");
  };
  // The names the floor program renames back, as ORV's run leaves them.
  if (RunCli(renameArgs, journalDir) != 0)
    Fail("rename failed");
  planBack();
  bareBack();
  std::string pairs;
  for (size_t k = 0; k < from.size(); ++k) {
    pairs.append(from[k]).push_back('\0');
    pairs.append(to[k]).push_back('\0');
  }
  const std::string pairsFile = tree.root + "/rename.pairs";
  WriteText(pairsFile, pairs);
  const std::vector<std::string> env = TreeEnvironment(tree);
  const auto checkBack = [&] {
    if (!std::filesystem::exists(dir + "/" + from.back()))
      Fail("rename did not leave the names the floor renames back");
  };
  if (Wanted(renameGoal.job)) {
    Contest(renameGoal, {{"in-process", InProcess(renameRun)}}, InProcess(bareBack), rounds * 3,
            planBack);
    Contest(renameGoal, CliContenders(programs, renameArgs, env),
            AsProcess(Floor(programs, {"rename", dir, pairsFile})), rounds * 3, checkBack);
  }
  if (Wanted(listedGoal.job)) {
    Contest(listedGoal, {{"in-process", InProcess(renameRun)}}, InProcess([&] {
              BareListing(dir);
              bareBack();
            }),
            rounds * 3, planBack);
    Contest(listedGoal, CliContenders(programs, renameArgs, env),
            AsProcess(Floor(programs, {"rename", dir, pairsFile, "--list"})), rounds * 3,
            checkBack);
  }
  if (Wanted(dryGoal.job)) {
    std::vector<std::string> dryArgs = renameArgs;
    dryArgs.push_back("--dry-run");
    Contest(dryGoal, {{"in-process", InProcess([&] {
                         if (RunCli(dryArgs, journalDir) != 0)
                           Fail("dry run failed");
                       })}},
            InProcess([&] { ListAndSort(dir); }), rounds * 3);
    Contest(dryGoal, CliContenders(programs, dryArgs, env),
            AsProcess(Floor(programs, {"list", dir})), rounds * 3);
  }
  ::close(folder);
}

void RerunRows(const Tree& tree, const Programs& programs, int rounds) {
  const Goal goal{"thumbs rerun, 200 up to date", "stat of each photo and thumbnail", 2.0};
  if (!Wanted(goal.job))
    return;
  const std::string photos = tree.root + "/rerun-photos";
  const std::string thumbs = tree.root + "/rerun-thumbs";
  if (!std::filesystem::exists(thumbs) && !MakeUpToDatePhotos(photos, thumbs, 200))
    Fail("cannot make the photos of the rerun");
  orv::ThumbnailParams params;
  params.photosDir = photos;
  params.thumbDir = thumbs;
  params.prefix = "tn_";
  orv::ImagingModule imaging = orv::ImagingModule::ForThisProgram();
  Contest(goal,
          {{"in-process", InProcess([&] {
              const orv::Result<orv::ThumbnailPlan> plan = orv::PlanThumbnails(params);
              orv::ThumbnailObserver quiet;
              const std::atomic<bool> never{false};
              if (!plan || orv::RunThumbnails(params, *plan, imaging, quiet, never).upToDate != 200)
                Fail("the rerun found thumbnails to make");
            })}},
          InProcess([&] {
            struct stat photo {};
            struct stat thumb {};
            const orv::Result<std::vector<std::string>> names = orv::ListDirectoryNames(photos);
            for (const std::string& name : *names) {
              if (::stat((photos + "/" + name).c_str(), &photo) != 0 ||
                  ::stat((thumbs + "/tn_" + name).c_str(), &thumb) != 0)
                Fail("a photo or thumbnail is missing");
            }
          }),
          rounds * 4);
  Contest(goal,
          CliContenders(programs, {"thumbs", photos, "--out", thumbs, "--prefix", "tn_"},
                        TreeEnvironment(tree)),
          AsProcess(Floor(programs, {"stat", photos, thumbs, "tn_"})), rounds * 4);
}

void Table(const Tree& tree, const Programs& programs, bench::XServer* x, int rounds) {
  // Both sides of a pair run in this one process, round after round: the heap keeps the pages
  // it was given instead of handing them back and faulting them in again, so that neither side
  // pays for where the other left the heap's top.
  ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
  std::printf("| %-34s | %-14s | %12s | %-40s | %12s | %5s | goal |\n", "job", "run", "ORV",
              "floor", "floor", "ratio");
  std::printf("|---|---|---|---|---|---|---|\n");
  StartRows(tree, programs, x, rounds);
  const char* kWrite = "same bytes, one write per file";
  BuildRows(tree, programs, {"build, 100,000 thumbnails (4 x 4)", kWrite, 1.1}, 100000, true,
            rounds);
  BuildRows(tree, programs, {"build, 10,000 thumbnails", kWrite, 1.1}, 10000, true, rounds * 5);
  BuildRows(tree, programs, {"Frame View, 10,000 thumbnails", kWrite, 1.2}, 10000, false,
            rounds * 5);
  const char* kListing = "readdir, then the same bytes";
  BuildRows(tree, programs, {"build, 10,000, listing floor", kListing, 1.1}, 10000, true,
            rounds * 5, {.listing = true});
  BuildRows(tree, programs, {"Frame View, 10,000, listing floor", kListing, 1.2}, 10000, false,
            rounds * 5, {.listing = true});
  // ORV writes its pages on several threads; for comparison, floors that do so as well.
  // The bench's runs have thousands of pages and no snippet files.
  const int writers = orv::PageWriterCount(1000, orv::LinksScriptsSettings());
  const std::string threaded = "readdir, then the same bytes on " + std::to_string(writers) +
                               (writers == 1 ? " thread" : " threads");
  BuildRows(tree, programs, {"build, 100,000, threaded floor", threaded, 0}, 100000, true, rounds,
            {.listing = true, .threads = writers});
  BuildRows(tree, programs, {"build, 10,000, threaded floor", threaded, 0}, 10000, true, rounds * 5,
            {.listing = true, .threads = writers});
  BuildRows(tree, programs, {"Frame View, 10,000, threaded floor", threaded, 0}, 10000, false,
            rounds * 5, {.listing = true, .threads = writers});
  ScanRows(tree, programs, rounds * 3);
  RenameRows(tree, programs, rounds);
  RerunRows(tree, programs, rounds);
}

// Runs `job` in a child process and prints the child's peak resident size.
void PeakOf(const char* what, const std::function<void()>& job) {
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    struct rusage before {};
    getrusage(RUSAGE_SELF, &before);
    job();
    struct rusage after {};
    getrusage(RUSAGE_SELF, &after);
    std::printf("%-44s peak %8.1f MB (%.1f MB before)\n", what,
                static_cast<double>(after.ru_maxrss) / 1024.0,
                static_cast<double>(before.ru_maxrss) / 1024.0);
    std::fflush(stdout);
    std::_Exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    Fail(std::string(what) + " failed");
}

int Memory(const std::string& parent) {
  const Tree tree(parent);
  const std::string thumbs = tree.Dir("thumbs100000");
  MakeThumbnails(thumbs, 100000);
  const std::string out = tree.Dir("out");
  PeakOf("build of 100,000 images (6,250 pages)", [&] { Build(BuildSettings(thumbs, out, true)); });
  std::error_code ec;
  std::filesystem::remove_all(out, ec);
  std::filesystem::create_directories(out);

  // Two pages of 16 images with a 100 MB snippet: the images-href snippet goes into every link,
  // and the pages could be written side by side.
  const std::string few = tree.Dir("thumbs32");
  MakeThumbnails(few, 32);
  const std::string snippet = tree.root + "/snippet.txt";
  {
    std::ofstream file(snippet, std::ios::binary);
    const std::string line(99, 'x');
    for (int i = 0; i < 1000000; ++i)
      file << line << '\n';
  }
  std::printf("a 100 MB snippet, two pages of 16 images:\n");
  for (const char* kind : {"head", "body", "images href"}) {
    PeakOf((std::string("  as the ") + kind + " snippet").c_str(), [&] {
      orv::GallerySettings settings = BuildSettings(few, out, true);
      orv::LinksScriptsSettings& ls = settings.linksScripts;
      (kind[0] == 'h' && kind[1] == 'e' ? ls.headSectionFile
       : kind[0] == 'b'                 ? ls.bodySectionFile
                                        : ls.imagesHrefFile) = snippet;
      Build(settings);
    });
    std::filesystem::remove_all(out, ec);
    std::filesystem::create_directories(out);
  }
  return 0;
}

constexpr const char* kUsage =
    "usage: orv_bench [--dir DIR] [--rounds N] [--only TEXT] [--cores LIST] [--compare BUILD]\n"
    "       orv_bench --memory [--dir DIR]\n"
    "       orv_bench --thumbs [--count N] [--rerun-count N] [--rounds N] [--only TEXT]\n"
    "                          [--cli PATH] [--keep]\n"
    "       orv_bench --album [--count N] [--rerun-count N] [--rounds N] [--cores LIST]\n"
    "                         [--only clean|rerun] [--cli PATH] [--keep]\n"
    "       orv_bench --album --peers [--count N] [--rounds N] [--slow-count N]\n"
    "                         [--slow-rounds N] [--cores LIST] [--only TEXT] [--cli PATH]\n"
    "                         [--thumbsup PATH] [--keep]\n"
    "       orv_bench --help\n"
    "\n"
    "Times each main job of ORV against its floor, in this process and as a whole process\n"
    "started as a user starts it, and prints one table.\n"
    "  --dir DIR        where every file goes (default /tmp); --dir /dev/shm for tmpfs\n"
    "  --rounds N       rounds of each row (default 5; the short rows run a few times more)\n"
    "  --only TEXT      only the rows whose job holds TEXT\n"
    "  --cores LIST     the table once for each count of the list (1,2,all), every contender on\n"
    "                   the first N CPUs of this process's mask (as taskset sets it); without\n"
    "                   it, once on the whole mask\n"
    "  --compare BUILD  also time the programs of another build folder (BUILD/src/cli/orv-cli,\n"
    "                   BUILD/src/app/orv) in the same rounds, in rows of their own\n"
    "  --memory         the peak resident size of a 100,000-image build, and of two pages with\n"
    "                   a 100 MB snippet of each kind\n"
    "  --thumbs         web images from photos, every contender a whole process on the same\n"
    "                   cores (the mask's first two, then all of it): orv-cli thumbs at 120,\n"
    "                   400, 1600 and 2560 px against the djpeg | cjpeg floor (and gm convert\n"
    "                   -size at 120 px), the album set in one decode against one per output,\n"
    "                   and the up-to-date rerun with the manifest against find -printf; its\n"
    "                   options:\n"
    "    --count N        photos to make and time (default 200)\n"
    "    --rerun-count N  photos of the up-to-date rerun (default 10000)\n"
    "    --rounds N       rounds of each contender\n"
    "    --only TEXT      only the parts whose name holds TEXT\n"
    "    --cli PATH       the orv-cli to time (default: this build's)\n"
    "    --keep           keep the photos and thumbnails afterwards\n"
    "  --album          the Album View from photos, whole processes on the same cores:\n"
    "                   orv-cli album against decoding each photo and encoding its largest\n"
    "                   web copy, then the rerun against a stat of every photo and output,\n"
    "                   then the rerun of --rerun-count small photos (default 10000) against\n"
    "                   the same stat; --count, --rounds, --cli and --keep as for --thumbs,\n"
    "                   --cores the counts of cores to run at, --only clean or rerun the one\n"
    "                   part\n"
    "    --peers          orv-cli album against other gallery generators on the same photos\n"
    "                     and cores, clean run and rerun: thumbsup on --count photos (default\n"
    "                     200), lazygal, fgallery and jigl on --slow-count of them (default\n"
    "                     40, --slow-rounds rounds); --only TEXT only the peers whose name\n"
    "                     holds TEXT; --thumbsup PATH (default bench/peers/node_modules);\n"
    "                     scripts/install-deps.sh --peers installs them\n"
    "  --help           this text\n";

int Usage(const char* problem) {
  if (problem != nullptr)
    std::fprintf(stderr, "orv_bench: %s\n", problem);
  std::fputs(kUsage, problem != nullptr ? stderr : stdout);
  return problem != nullptr ? 2 : 0;
}

// The CPUs of this process's mask, in order.
std::vector<int> MaskCpus() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  std::vector<int> cpus;
  if (::sched_getaffinity(0, sizeof mask, &mask) == 0) {
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &mask))
        cpus.push_back(cpu);
    }
  }
  return cpus;
}

// "1,2,all" as counts of CPUs; empty when the list is not one.
std::vector<int> CoreCounts(const std::string& list, int all) {
  std::vector<int> counts;
  std::stringstream items(list);
  for (std::string item; std::getline(items, item, ',');) {
    const int count = item == "all" ? all : std::atoi(item.c_str());
    if (count < 1 || count > all || (item != "all" && item != std::to_string(count)))
      return {};
    counts.push_back(count);
  }
  return counts;
}

int RunTables(const Options& given) {
  options = &given;
  Programs programs;
  if (!given.compare.empty()) {
    programs.otherCli = given.compare + "/src/cli/orv-cli";
    programs.otherGui = given.compare + "/src/app/orv";
    programs.otherName = "process, other";
    for (const std::string* path : {&programs.otherCli, &programs.otherGui}) {
      if (::access(path->c_str(), X_OK) != 0)
        return Usage(("--compare: no program " + *path).c_str());
    }
    if (programs.gui.empty())
      programs.otherGui.clear();
  }
  const std::vector<int> cpus = MaskCpus();
  std::vector<int> counts = given.cores;
  if (counts.empty())
    counts.push_back(static_cast<int>(cpus.size()));
  const Tree tree(given.dir);
  std::string why;
  std::unique_ptr<bench::XServer> x;
  if (!programs.gui.empty() && Wanted("desktop program, to its window"))
    x = bench::XServer::Start(why);
  std::printf("files in %s, %d rounds\n", tree.root.c_str(), given.rounds);
  if (!programs.otherCli.empty())
    std::printf("\"%s\": the programs of %s\n", programs.otherName.c_str(), given.compare.c_str());
  if (!programs.gui.empty() && x == nullptr)
    std::printf("the desktop program is not timed: %s\n", why.c_str());
  for (const int count : counts) {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    std::string listed;
    for (int k = 0; k < count; ++k) {
      CPU_SET(cpus[static_cast<size_t>(k)], &mask);
      listed += (k > 0 ? "," : "") + std::to_string(cpus[static_cast<size_t>(k)]);
    }
    if (::sched_setaffinity(0, sizeof mask, &mask) != 0)
      Fail("cannot run on CPUs " + listed);
    std::printf("\n%d %s (CPUs %s)\n\n", count, count == 1 ? "core" : "cores", listed.c_str());
    Table(tree, programs, x.get(), given.rounds);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
      return Usage(nullptr);
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--thumbs") == 0)
      return RunThumbsBench(argc, argv);
    if (std::strcmp(argv[i], "--album") == 0)
      return RunAlbumBench(argc, argv);
  }
  Options given;
  bool memory = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--memory") {
      memory = true;
    } else if (arg == "--dir" && hasValue) {
      given.dir = argv[++i];
    } else if (arg == "--only" && hasValue) {
      given.only = argv[++i];
    } else if (arg == "--rounds" && hasValue) {
      given.rounds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--cores" && hasValue) {
      given.cores = CoreCounts(argv[++i], static_cast<int>(MaskCpus().size()));
      if (given.cores.empty())
        return Usage("--cores takes counts from 1 to the CPUs of the mask, or all: 1,2,all");
    } else if (arg == "--compare" && hasValue) {
      given.compare = argv[++i];
    } else {
      return Usage(("unknown option " + arg).c_str());
    }
  }
  if (memory)
    return Memory(given.dir);
  return RunTables(given);
}
