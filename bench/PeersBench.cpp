// The Album View against other gallery generators, whole processes side by side in one run:
// `orv-cli album` and each peer make a site from the same photos (4000 x 3000, a quarter in a
// nested folder, every tenth turned by EXIF orientation 6), first from nothing, then again
// with nothing changed, every contender on the same cores (taskset) at each core count asked
// for, the contenders taken in turn in each round and judged by their median round. Each peer
// is asked for as nearly the album's images as its options allow (the album: thumbnails 150 px
// high at 1x and 2x, web copies 1280 and 2560 px long, quality 80); what each one makes is
// printed with its figures. thumbsup, the peer the album's goals are set against, runs on the
// whole set; lazygal, fgallery and jigl, which take minutes for it, on a smaller one, with
// orv-cli album timed again on that one. A peer that is not installed is named and left out.
//   orv_bench --album --peers [--count N] [--rounds N] [--slow-count N] [--slow-rounds N]
//                             [--cores 1,2,...] [--only TEXT] [--cli PATH] [--thumbsup PATH]
//                             [--keep]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AlbumBench.h"
#include "BenchProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace orv::bench;

struct Contender {
  std::string name;
  std::string makes;    // what it is asked to make, for the table's key
  std::string missing;  // why it cannot run here; empty when it can
  bool slow = false;    // runs on the smaller set
  // The script that makes the site of `photos` in `out` on `n` cores (taskset is added).
  std::function<std::string(const std::string& photos, const std::string& out, int n)> run;
  // The script, not timed, that readies a run from nothing.
  std::function<std::string(const std::string& photos, const std::string& out)> reset;
};

struct Figures {
  std::vector<double> clean, rerun;
  int failed = 0;
};

// The first line that is not blank of what `command` prints, or "" when there is none.
std::string FirstLine(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return "";
  std::string text;
  char line[256];
  while (text.empty() && std::fgets(line, sizeof line, pipe) != nullptr) {
    text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
      text.pop_back();
  }
  pclose(pipe);
  return text;
}

std::string DebianVersion(const char* package) {
  return FirstLine(std::string("dpkg-query -W -f='${Version}' ") + package + " 2>/dev/null");
}

std::string RemoveScript(const std::string&, const std::string& out) {
  return "rm -rf " + Quoted(out);
}

std::vector<Contender> Contenders(const std::string& cli, const std::string& thumbsup) {
  std::vector<Contender> all;
  const std::string quiet = " >/dev/null 2>&1";
  all.push_back({"orv-cli album",
                 "thumbnails 150 px high at 1x and 2x, web copies 1280 and 2560 px long, the "
                 "album's pages",
                 "", false,
                 [cli, quiet](const std::string& photos, const std::string& out, int n) {
                   return Quoted(cli) + " album " + Quoted(photos) + " " + Quoted(out) +
                          " --jobs " + std::to_string(n) + quiet;
                 },
                 RemoveScript});

  std::string why;
  if (!fs::exists(thumbsup))
    why = thumbsup + " is not there (scripts/install-deps.sh --peers installs it)";
  else if (!HasTool("node") || !HasTool("gm") || !HasTool("exiftool"))
    why = "it needs node, gm and exiftool (scripts/install-deps.sh --peers)";
  all.push_back({"thumbsup",
                 "square thumbnails 300 px, photos 960 and 1920 px high (its three sizes), "
                 "quality 80, --concurrency N, its pages",
                 why, false,
                 [thumbsup, quiet](const std::string& photos, const std::string& out, int n) {
                   return Quoted(thumbsup) + " --input " + Quoted(photos) + " --output " +
                          Quoted(out) + " --concurrency " + std::to_string(n) +
                          " --include-videos false --thumb-size 300 --small-size 960"
                          " --large-size 1920 --photo-quality 80" +
                          quiet;
                 },
                 RemoveScript});

  const auto debianWhy = [](const char* tool) {
    return HasTool(tool)
               ? std::string()
               : std::string(tool) + " is not installed (scripts/install-deps.sh --peers)";
  };
  all.push_back({"lazygal",
                 "thumbnails in 400 x 300, copies in 1280 and 2560 px boxes, quality 80, a "
                 "page per photo and size (one process: it has no option for more)",
                 debianWhy("lazygal"), true,
                 [quiet](const std::string& photos, const std::string& out, int) {
                   return "lazygal --quiet -o " + Quoted(out) +
                          " -s small=1280x1280,large=2560x2560 -T 400x300 -q 80 " + Quoted(photos) +
                          quiet;
                 },
                 RemoveScript});
  all.push_back({"fgallery",
                 "thumbnails 200 x 150 to 400 x 300, a blurred backdrop and one copy in a "
                 "2560 px box each, quality 80, -j N, no originals, zip or colour remapping "
                 "(-s -d -k --no-sRGB), one page; the nested folder flattened, EXIF orientation "
                 "not applied (it turns the originals in place, which -k forbids)",
                 debianWhy("fgallery"), true,
                 [quiet](const std::string& photos, const std::string& out, int n) {
                   return "fgallery -s -d -k --no-sRGB -j " + std::to_string(n) +
                          " --max-full 2560x2560 --max-thumb 400x300 --min-thumb 200x150"
                          " --quality 80 " +
                          Quoted(photos) + " " + Quoted(out) + quiet;
                 },
                 RemoveScript});
  all.push_back({"jigl",
                 "thumbnails 300 px high, slides 1920 px high, a slide and an info page per "
                 "photo, written beside the photos (a hard-linked copy of them); one process, "
                 "EXIF orientation not applied",
                 debianWhy("jigl"), true,
                 [quiet](const std::string&, const std::string& out, int) {
                   return "cd " + Quoted(out) + " && jigl -r -rs n -sy 1920 -ty 300 ." + quiet;
                 },
                 [](const std::string& photos, const std::string& out) {
                   return "rm -rf " + Quoted(out) + " && cp -al " + Quoted(photos) + " " +
                          Quoted(out);
                 }});
  return all;
}

// The first `count` photos of `from` (by name, the nested ones kept nested), hard-linked into
// `to`.
void LinkFirstPhotos(const std::string& from, const std::string& to, int count) {
  std::vector<fs::path> paths;
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    if (entry.is_regular_file())
      paths.push_back(fs::relative(entry.path(), from));
  }
  std::sort(paths.begin(), paths.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  paths.resize(std::min(paths.size(), static_cast<size_t>(count)));
  for (const fs::path& path : paths) {
    fs::create_directories((fs::path(to) / path).parent_path());
    fs::create_hard_link(fs::path(from) / path, fs::path(to) / path);
  }
}

// Rounds of the contenders on `photos` at `n` cores, each taken in turn: the clean run, then
// the rerun with nothing changed.
std::vector<Figures> TimeRounds(const std::vector<const Contender*>& contenders,
                                const std::string& photos, const std::string& outRoot, int n,
                                int rounds) {
  std::vector<Figures> figures(contenders.size());
  const std::string pin = "taskset -c " + Cpus(n) + " sh -c ";
  for (int r = 0; r < rounds; ++r) {
    for (size_t i = 0; i < contenders.size(); ++i) {
      const Contender& c = *contenders[i];
      std::string out = outRoot + "/site-" + c.name;
      std::replace(out.begin(), out.end(), ' ', '-');
      RunShell(c.reset(photos, out));
      const std::string script = pin + Quoted(c.run(photos, out, n));
      const ChildRun clean = RunShell(script);
      const ChildRun again = RunShell(script);
      if (clean.status != 0 || again.status != 0) {
        std::printf("  %s failed (exit %d, rerun %d): its round is left out\n", c.name.c_str(),
                    clean.status, again.status);
        ++figures[i].failed;
        continue;
      }
      figures[i].clean.push_back(clean.seconds);
      figures[i].rerun.push_back(again.seconds);
      // A round of the slow peers takes minutes: each is shown as it ends.
      std::printf("    round %d  %-14s clean %8.2f s   rerun %7.3f s\n", r + 1, c.name.c_str(),
                  clean.seconds, again.seconds);
      std::fflush(stdout);
    }
  }
  return figures;
}

// The table of one set at one core count: every contender's medians, and the album against
// each peer (against the goals for thumbsup).
void PrintRounds(const std::vector<const Contender*>& contenders,
                 const std::vector<Figures>& figures, int n) {
  for (size_t i = 0; i < contenders.size(); ++i) {
    if (figures[i].clean.empty()) {
      std::printf("  %2d cores  %-14s no round finished\n", n, contenders[i]->name.c_str());
      continue;
    }
    std::printf("  %2d cores  %-14s clean %8.2f s   rerun %7.3f s\n", n,
                contenders[i]->name.c_str(), Median(figures[i].clean), Median(figures[i].rerun));
  }
  if (figures.empty() || figures[0].clean.empty())
    return;
  const double albumClean = Median(figures[0].clean), albumRerun = Median(figures[0].rerun);
  for (size_t i = 1; i < contenders.size(); ++i) {
    if (figures[i].clean.empty())
      continue;
    const double clean = albumClean / Median(figures[i].clean);
    const double rerun = albumRerun / Median(figures[i].rerun);
    if (contenders[i]->name == "thumbsup") {
      std::printf(
          "            album / thumbsup: clean %.3f x (goal <= 0.12), rerun %.3f x "
          "(goal <= 0.2)\n",
          clean, rerun);
    } else {
      std::printf("            album / %s: clean %.3f x, rerun %.3f x\n",
                  contenders[i]->name.c_str(), clean, rerun);
    }
  }
  std::fflush(stdout);
}

}  // namespace

int RunAlbumPeersBench(int argc, char** argv) {
  int count = 200;
  int rounds = 3;
  int slowCount = 40;
  int slowRounds = -1;
  std::string coresGiven = "1,2";
  std::string only;
  std::string cliGiven;
  std::string thumbsup = ORV_BENCH_PEERS_DIR "/node_modules/.bin/thumbsup";
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool value = i + 1 < argc;
    if (arg == "--count" && value)
      count = std::max(2, std::atoi(argv[++i]));
    else if (arg == "--rounds" && value)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--slow-count" && value)
      slowCount = std::max(2, std::atoi(argv[++i]));
    else if (arg == "--slow-rounds" && value)
      slowRounds = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--cores" && value)
      coresGiven = argv[++i];
    else if (arg == "--only" && value)
      only = argv[++i];
    else if (arg == "--cli" && value)
      cliGiven = argv[++i];
    else if (arg == "--thumbsup" && value)
      thumbsup = argv[++i];
    else if (arg == "--keep")
      keep = true;
  }
  if (slowRounds < 0)
    slowRounds = rounds;
  const std::string cli = FindCli(argv[0], cliGiven);
  if (!fs::exists(cli) || !HasTool("taskset")) {
    std::fprintf(stderr, "orv_bench --album --peers: needs %s and taskset\n", cli.c_str());
    return 1;
  }

  std::vector<Contender> all = Contenders(cli, thumbsup);
  std::vector<const Contender*> whole, slow;
  whole.push_back(&all[0]);
  slow.push_back(&all[0]);
  std::printf("Contenders, each asked for nearly the album's images:\n");
  for (const Contender& c : all) {
    if (&c != &all[0] && !only.empty() && c.name.find(only) == std::string::npos)
      continue;
    if (!c.missing.empty()) {
      std::printf("  %-14s left out: %s\n", c.name.c_str(), c.missing.c_str());
      continue;
    }
    std::printf("  %-14s %s\n", c.name.c_str(), c.makes.c_str());
    if (&c != &all[0])
      (c.slow ? slow : whole).push_back(&c);
  }
  const std::string thumbsupVersion =
      whole.size() > 1 ? FirstLine(Quoted(thumbsup) + " --version 2>/dev/null") : "";
  std::printf("Versions: thumbsup %s (node %s), lazygal %s, fgallery %s, jigl %s\n",
              thumbsupVersion.empty() ? "-" : thumbsupVersion.c_str(),
              FirstLine("node --version 2>/dev/null").c_str(), DebianVersion("lazygal").c_str(),
              DebianVersion("fgallery").c_str(), DebianVersion("jigl").c_str());

  const int cores = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
  const std::vector<int> coreCounts = CoreCounts(coresGiven + "," + std::to_string(cores), cores);
  std::string pattern = (fs::temp_directory_path() / "orv-album-peers-XXXXXX").string();
  const std::string root = mkdtemp(pattern.data());
  const std::string photos = root + "/photos";
  const std::string few = root + "/few";
  if (!MakeAlbumPhotos(argv[0], photos, count)) {
    std::fprintf(stderr, "orv_bench --album --peers: could not write the photos\n");
    return 1;
  }
  if (slow.size() > 1)
    LinkFirstPhotos(photos, few, std::min(slowCount, count));

  for (const int n : coreCounts) {
    if (whole.size() > 1 || slow.size() == 1) {
      std::printf("\n%d photos, median of %d interleaved rounds:\n", count, rounds);
      PrintRounds(whole, TimeRounds(whole, photos, root, n, rounds), n);
    }
    if (slow.size() > 1) {
      std::printf("\n%d of those photos, median of %d interleaved rounds:\n",
                  std::min(slowCount, count), slowRounds);
      PrintRounds(slow, TimeRounds(slow, few, root, n, slowRounds), n);
    }
  }
  if (keep) {
    std::printf("\nThe photos and the sites stay in %s\n", root.c_str());
  } else {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  return 0;
}
