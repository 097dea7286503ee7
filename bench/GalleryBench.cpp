// Each main job of ORV against its floor, the least work that gives the same result:
//   build of 100,000 and of 10,000 thumbnails (4 x 4), and Frame View of 10,000, against
//     writing the same number of bytes into the same number of files, one write per file;
//     the 10,000 rows again against a floor that first reads the thumbnails folder's names;
//     for comparison (no goal), the same against floors that also write on as many threads as
//     ORV writes its pages with;
//   the thumbnails scan of 100,000 names against readdir and a case-insensitive sort;
//   `orv-cli rename` of 10,000 files, undo journal and all, against a bare renameat2 loop
//     over the bare names inside the open folder (no journal, no listing), and for comparison
//     against the same loop after a listing of the folder;
//   `orv-cli rename --dry-run` of 10,000 files against readdir and a sort.
// Job and floor run in pairs, interleaved (the order flips from round to round), on the same
// file system; the table gives each side's median and the median of the pairs' ratios.
//
//   orv_bench [--dir DIR] [--rounds N] [--only TEXT]
//                                        the table; DIR (default /tmp) holds every file, so
//                                        --dir /dev/shm measures on tmpfs; --only keeps the
//                                        rows whose job holds TEXT
//   orv_bench --memory [--dir DIR]       peak resident size of a 100,000-image build, and of
//                                        two pages with a 100 MB snippet of each kind
//   orv_bench --thumbs ...               thumbnails from photos (ThumbsBench.cpp)
//   orv_bench --album ...                the Album View from photos (AlbumBench.cpp)
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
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
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "AlbumBench.h"
#include "ThumbsBench.h"
#include "cli/Cli.h"
#include "core/generator/GalleryBuild.h"
#include "core/generator/ImageList.h"
#include "core/generator/PageFiles.h"
#include "core/platform/FileSystem.h"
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

int RunCli(const std::vector<std::string>& args, const std::string& journalDir) {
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

struct Goal {
  const char* job;
  std::string floor;
  double limit;  // 0: a row for comparison, with no goal
};

// Runs job and floor `rounds` times, alternating which goes first unless `jobFirst`;
// `afterJob` (untimed) runs after each job.
// The rows to run: those whose job holds this text (every row when empty).
std::string onlyJobs;

bool Wanted(const char* job) {
  return std::string(job).find(onlyJobs) != std::string::npos;
}

void Pair(const Goal& goal, int rounds, const std::function<void()>& job,
          const std::function<void()>& floor, const std::function<void()>& afterJob = nullptr,
          bool jobFirst = false) {
  if (!Wanted(goal.job))
    return;
  std::vector<double> jobTimes, floorTimes, ratios;
  const auto runJob = [&] {
    jobTimes.push_back(Seconds(job));
    if (afterJob)
      afterJob();
  };
  const auto runFloor = [&] { floorTimes.push_back(Seconds(floor)); };
  for (int r = 0; r < rounds; ++r) {
    if (jobFirst || r % 2 == 0) {
      runJob();
      runFloor();
    } else {
      runFloor();
      runJob();
    }
    ratios.push_back(jobTimes.back() / floorTimes.back());
  }
  const double ratio = Median(ratios);
  std::string verdict = "for comparison";
  if (goal.limit > 0) {
    char text[32];
    std::snprintf(text, sizeof text, "<= %.1f %s", goal.limit,
                  ratio <= goal.limit ? "met" : "MISSED");
    verdict = text;
  }
  std::printf("| %-34s | %9.1f ms | %-40s | %9.1f ms | %5.2f | %s |\n", goal.job,
              Median(jobTimes) * 1e3, goal.floor.c_str(), Median(floorTimes) * 1e3, ratio,
              verdict.c_str());
  std::fflush(stdout);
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

void BuildPair(const Tree& tree, const Goal& goal, int count, bool galleryView, int rounds,
               FloorKind kind = {}) {
  if (!Wanted(goal.job))
    return;
  const std::string thumbs = tree.Dir("thumbs" + std::to_string(count));
  if (!std::filesystem::exists(thumbs + "/tn_photo 000000.jpg"))
    MakeThumbnails(thumbs, count);
  const std::string out = tree.Dir(std::string(goal.job).substr(0, 5) + std::to_string(count));
  const std::string floorDir = out + "-floor";
  std::filesystem::create_directories(floorDir);
  const orv::GallerySettings settings = BuildSettings(thumbs, out, galleryView);
  Build(settings);
  const WriteFloor floor(floorDir, FileSizes(out));
  Pair(
      goal, rounds, [&] { Build(settings); },
      [&] {
        if (kind.listing)
          BareListing(thumbs);
        floor(kind.threads);
      });
  std::error_code ec;
  std::filesystem::remove_all(out, ec);
  std::filesystem::remove_all(floorDir, ec);
}

void ScanPair(const Tree& tree, int rounds) {
  const Goal goal{"scan of 100,000 names", "readdir + case-insensitive sort", 1.1};
  if (!Wanted(goal.job))
    return;
  const std::string thumbs = tree.Dir("thumbs100000");
  if (!std::filesystem::exists(thumbs + "/tn_photo 000000.jpg"))
    MakeThumbnails(thumbs, 100000);
  const orv::GallerySettings settings = BuildSettings(thumbs, tree.root, true);
  NoMessages messages;
  Pair(
      goal, rounds,
      [&] {
        orv::ImageList list(settings.paths);
        if (!list.ScanThumbnailsDirectory(messages))
          Fail("scan failed");
      },
      [&] { ListAndSort(thumbs); });
}

void RenamePairs(const Tree& tree, int rounds) {
  const Goal renameGoal{"rename of 10,000 files", "bare renameat2 loop, no journal", 1.1};
  const Goal dryGoal{"rename --dry-run of 10,000 files", "readdir + sort", 1.5};
  if (!Wanted(renameGoal.job) && !Wanted(dryGoal.job) && !Wanted("rename, 10,000, listing floor"))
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
  Pair(renameGoal, rounds * 3, renameRun, bareBack, planBack, true);
  // For comparison: a floor that, as any run must, first reads the folder's names.
  Pair(
      {"rename, 10,000, listing floor", "readdir, then the renameat2 loop", 0}, rounds * 3,
      renameRun,
      [&] {
        BareListing(dir);
        bareBack();
      },
      planBack, true);
  std::vector<std::string> dryArgs = renameArgs;
  dryArgs.push_back("--dry-run");
  Pair(
      dryGoal, rounds * 3,
      [&] {
        if (RunCli(dryArgs, journalDir) != 0)
          Fail("dry run failed");
      },
      [&] { ListAndSort(dir); });
  ::close(folder);
}

void Table(const std::string& parent, int rounds) {
  // Both sides of a pair run in this one process, round after round: the heap keeps the pages
  // it was given instead of handing them back and faulting them in again, so that neither side
  // pays for where the other left the heap's top.
  ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
  const Tree tree(parent);
  std::printf("files in %s\n\n", tree.root.c_str());
  std::printf("| %-34s | %12s | %-40s | %12s | %5s | goal |\n|---|---|---|---|---|---|\n", "job",
              "ORV", "floor", "floor", "ratio");
  const char* kWrite = "same bytes, one write per file";
  BuildPair(tree, {"build, 100,000 thumbnails (4 x 4)", kWrite, 1.1}, 100000, true, rounds);
  BuildPair(tree, {"build, 10,000 thumbnails", kWrite, 1.2}, 10000, true, rounds * 5);
  BuildPair(tree, {"Frame View, 10,000 thumbnails", kWrite, 1.2}, 10000, false, rounds * 5);
  const char* kListing = "readdir, then the same bytes";
  BuildPair(tree, {"build, 10,000, listing floor", kListing, 1.2}, 10000, true, rounds * 5,
            {.listing = true});
  BuildPair(tree, {"Frame View, 10,000, listing floor", kListing, 1.2}, 10000, false, rounds * 5,
            {.listing = true});
  // ORV writes its pages on several threads; for comparison, floors that do so as well.
  // The bench's runs have thousands of pages and no snippet files.
  const int writers = orv::PageWriterCount(1000, orv::LinksScriptsSettings());
  const std::string threaded = "readdir, then the same bytes on " + std::to_string(writers) +
                               (writers == 1 ? " thread" : " threads");
  BuildPair(tree, {"build, 100,000, threaded floor", threaded, 0}, 100000, true, rounds,
            {.listing = true, .threads = writers});
  BuildPair(tree, {"build, 10,000, threaded floor", threaded, 0}, 10000, true, rounds * 5,
            {.listing = true, .threads = writers});
  BuildPair(tree, {"Frame View, 10,000, threaded floor", threaded, 0}, 10000, false, rounds * 5,
            {.listing = true, .threads = writers});
  ScanPair(tree, rounds * 3);
  RenamePairs(tree, rounds);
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

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--thumbs") == 0)
      return RunThumbsBench(argc, argv);
    if (std::strcmp(argv[i], "--album") == 0)
      return RunAlbumBench(argc, argv);
    if (std::strcmp(argv[i], "--stat-floor") == 0)
      return RunStatFloor(argc, argv);
  }
  std::string dir = "/tmp";
  int rounds = 5;
  bool memory = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--memory") {
      memory = true;
    } else if (arg == "--dir" && i + 1 < argc) {
      dir = argv[++i];
    } else if (arg == "--only" && i + 1 < argc) {
      onlyJobs = argv[++i];
    } else if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: orv_bench [--dir DIR] [--rounds N] [--only TEXT] [--memory]\n");
      return 2;
    }
  }
  if (memory)
    return Memory(dir);
  Table(dir, rounds);
  return 0;
}
