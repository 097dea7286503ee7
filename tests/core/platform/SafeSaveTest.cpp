#include "core/platform/SafeSave.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/DirectoryListing.h"
#include "core/platform/FileSystem.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace {

// While set, the file system refuses nameless files (O_TMPFILE), as older ones do.
bool tmpfileUnsupported = false;
// While set, the process ends the moment a save has made its named temporary file, as one
// killed then does.
bool endAtTemporary = false;

template <typename Open>
int OpenUnlessNameless(Open next, const char* path, int flags, va_list args) {
  const mode_t mode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE
                          ? static_cast<mode_t>(va_arg(args, int))
                          : 0;
  if (tmpfileUnsupported && (flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const int fd = next(path, flags, mode);
  if (endAtTemporary && fd >= 0 && (flags & O_EXCL) != 0)
    ::_exit(0);
  return fd;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  using Open = int (*)(const char*, int, ...);
  static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"));
  va_list args;
  va_start(args, flags);
  const int fd = OpenUnlessNameless(next, path, flags, args);
  va_end(args);
  return fd;
}

extern "C" int open64(const char* path, int flags, ...) {
  using Open = int (*)(const char*, int, ...);
  static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open64"));
  va_list args;
  va_start(args, flags);
  const int fd = OpenUnlessNameless(next, path, flags, args);
  va_end(args);
  return fd;
}

namespace orv {
namespace {

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  const auto listing = ListDirectory(dir);
  for (const DirectoryEntry& e : listing.value())
    names.push_back(e.name);
  return names;
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

// One rule for every symbolic link at a saved path: the save writes through it to the file at
// the end of the chain (creating that file when the chain ends at nothing) and the links stay;
// a chain that loops, or one that ends at a directory, fails and changes nothing.
TEST(SafeSave, WritesThroughSymbolicLinks) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> links;  // name -> target
    const char* existing;                                    // file made first, or null
    const char* landsIn;                                     // file that gets the bytes
    int error;                                               // 0: the save succeeds
  };
  const Case cases[] = {
      {"link to a file", {{"orv.ini", "real.ini"}}, "real.ini", "real.ini", 0},
      {"chain of two",
       {{"orv.ini", "mid"}, {"mid", "sub/real.ini"}},
       "sub/real.ini",
       "sub/real.ini",
       0},
      {"dangling link", {{"orv.ini", "sub/new.ini"}}, nullptr, "sub/new.ini", 0},
      {"loop", {{"orv.ini", "b"}, {"b", "orv.ini"}}, nullptr, nullptr, ELOOP},
      {"link to a directory", {{"orv.ini", "sub"}}, nullptr, nullptr, EISDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    dir.MakeDir("sub");
    if (c.existing != nullptr)
      dir.Write(c.existing, "old");
    for (const auto& [name, target] : c.links)
      ASSERT_EQ(::symlink(target, (dir / name).c_str()), 0);
    const std::vector<std::string> before = Names(dir.path());
    const Status saved = SaveFileSafely(dir / "orv.ini", "new");
    EXPECT_EQ(saved.ok(), c.error == 0);
    for (const auto& [name, target] : c.links) {
      struct stat st {};
      ASSERT_EQ(::lstat((dir / name).c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
    }
    EXPECT_EQ(Names(dir.path()), before);
    if (c.error == 0) {
      EXPECT_EQ(test::TempDir::Read(dir / c.landsIn), "new");
      const std::string_view landsIn = c.landsIn;
      const std::vector<std::string> inSub =
          landsIn.starts_with("sub/") ? std::vector<std::string>{std::string(landsIn.substr(4))}
                                      : std::vector<std::string>{};
      EXPECT_EQ(Names(dir / "sub"), inSub);
    } else {
      EXPECT_EQ(saved.systemError(), c.error);
      EXPECT_EQ(saved.reason(), std::strerror(c.error));
      EXPECT_TRUE(Names(dir / "sub").empty());
    }
  }
}

// With nameless files and without them (the named temporary file of the second way is
// removed again).
TEST(SafeSave, TakesAnyNameTheFileSystemTakes) {
  for (const bool nameless : {true, false}) {
    SCOPED_TRACE(nameless ? "O_TMPFILE" : "named temporary file");
    tmpfileUnsupported = !nameless;
    test::TempDir dir;
    const std::string name(250, 'n');
    EXPECT_TRUE(SaveFileSafely(dir / name, "first"));
    EXPECT_EQ(ModeOf(dir / name), 0666u & ~CurrentUmask());
    ASSERT_EQ(::chmod((dir / name).c_str(), 0640), 0);
    EXPECT_TRUE(SaveFileSafely(dir / name, "second"));
    EXPECT_EQ(test::TempDir::Read(dir / name), "second");
    // Replacing keeps the old file's permissions.
    EXPECT_EQ(ModeOf(dir / name), 0640u);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{name});
    tmpfileUnsupported = false;
  }
}

TEST(SafeSave, FailureKeepsTheOldFile) {
  test::TempDir dir;
  const std::string path = dir.Write("a.orv", "old");
  dir.MakeDir("folder");
  EXPECT_EQ(SaveFileSafely(dir / "folder", "new").systemError(), EISDIR);
  EXPECT_EQ(SaveFileSafely(dir / "missing/a.orv", "new").systemError(), ENOENT);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0500), 0);
  test::AsUnprivilegedUser({dir.path()},
                           [&] { EXPECT_EQ(SaveFileSafely(path, "new").systemError(), EACCES); });
  ASSERT_EQ(::chmod(dir.path().c_str(), 0700), 0);
  EXPECT_EQ(test::TempDir::Read(path), "old");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.orv", "folder"}));
}

// Saves of a large file, each stopped by a signal at a random moment: the folder then holds
// the old or the new file, whole, and nothing else. SIGKILL cannot be held back, so it is sent
// to saves that create the file (named only once complete); saves that replace one need a
// second name for two system calls and hold back the signals that can be held.
TEST(SafeSave, StoppedAtAnyMomentLeavesOldOrNewFile) {
  const std::string a(1 << 20, 'a'), b(1 << 20, 'b');
  std::mt19937 random(777);
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replace, SIGTERM" : "create, SIGKILL");
    test::TempDir dir;
    const std::string path = dir / "gallery.orv";
    for (int round = 0; round < 60; ++round) {
      if (replace)
        dir.Write("gallery.orv", a);
      else
        ::unlink(path.c_str());
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        for (;;) {
          (void)SaveFileSafely(path, b);
          if (!replace)
            ::unlink(path.c_str());
        }
      }
      ::usleep(static_cast<useconds_t>(random() % 20000));
      ::kill(child, replace ? SIGTERM : SIGKILL);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      const std::vector<std::string> names = Names(dir.path());
      if (names.empty() && !replace)
        continue;
      ASSERT_EQ(names, std::vector<std::string>{"gallery.orv"}) << "round " << round;
      const std::string left = test::TempDir::Read(path);
      ASSERT_TRUE(left == a || left == b) << "round " << round << ", " << left.size() << " bytes";
    }
  }
}

// A save killed while its new content has a name of its own leaves that file behind; the
// next run removes it, and with it every other temporary no save will finish, and nothing else.
TEST(SafeSave, RemovesTheTemporariesOfKilledSavesAndNothingElse) {
  test::TempDir dir;
  const std::string path = dir.Write("gallery.orv", "old");
  const pid_t killed = ::fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    tmpfileUnsupported = true;
    endAtTemporary = true;
    (void)SaveFileSafely(path, "new");
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(killed, &status, 0), killed);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save made no temporary";
  ASSERT_EQ(Names(dir.path()).size(), 2u);
  const int64_t started = NowNs();
  EXPECT_EQ(RemoveStaleTemporaries(dir.path(), started).value(), 1u);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"gallery.orv"});
  EXPECT_EQ(test::TempDir::Read(path), "old");

  // Each name, changed an hour before the run or a minute after its start.
  const std::string self = std::to_string(::getpid());
  const std::string gone = std::to_string(killed);
  struct Case {
    std::string name;
    bool changedBefore;
    bool removed;
  };
  const Case cases[] = {
      {".orv-abcd1234", true, true},  // an earlier version's, from before the run
      {".orv-efgh5678", false, false},
      {".orv-" + gone + "-abcd1234", false, true},
      {".orv-" + self + "-abcd1234", false, false},  // a save of this process, still going
      // Older than this process: the number was another's.
      {".orv-" + self + "-efgh5678", true, true},
      {".tn_a.jpg.Ab12Cd", true, true},  // how a thumbnail was once written
      {".tn_a.jpg.Xy34Zw", false, false},
      {".holiday.jpg.backup", true, false},  // not a name the caller saves
      {".orv-ABCD1234", true, false},
      {".orv-abc", true, false},
      {".orv-abcd12345", true, false},
      {".orv-12x-abcd1234", true, false},
      {".orv--abcd1234", true, false},
      {"tn_a.jpg", true, false},
  };
  const auto setTime = [&](const std::string& name, bool before) {
    const int64_t at = started + (before ? -3600 : 60) * int64_t{1000000000};
    const struct timespec times[2] = {{at / 1000000000, at % 1000000000},
                                      {at / 1000000000, at % 1000000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  };
  for (const Case& c : cases) {
    dir.Write(c.name, "bytes");
    setTime(c.name, c.changedBefore);
  }
  // Only files are ours.
  ASSERT_EQ(::mkdir((dir / ".orv-dir12345").c_str(), 0700), 0);
  setTime(".orv-dir12345", true);
  ASSERT_EQ(::symlink("gallery.orv", (dir / ".orv-link1234").c_str()), 0);
  setTime(".orv-link1234", true);

  const Result<size_t> removed = RemoveStaleTemporaries(
      dir.path(), started, [](std::string_view name) { return name == "tn_a.jpg"; });
  ASSERT_TRUE(removed);
  size_t expected = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(PathExists(dir / c.name), !c.removed) << c.name;
    expected += c.removed ? 1 : 0;
  }
  EXPECT_EQ(*removed, expected);
  EXPECT_TRUE(PathExists(dir / ".orv-dir12345"));
  EXPECT_TRUE(PathExists(dir / ".orv-link1234"));
  EXPECT_FALSE(RemoveStaleTemporaries(dir / "missing", started));
}

TEST(SafeSave, ReplacesWholeFileAndFailsWithoutHarm) {
  test::TempDir dir;
  const std::string path = dir.Write("x.orv", "old");
  EXPECT_TRUE(SaveFileSafely(path, "new bytes"));
  EXPECT_EQ(test::TempDir::Read(path), "new bytes");
  EXPECT_FALSE(SaveFileSafely(dir / "missing/x.orv", "data"));
  auto listing = ListDirectory(dir.path());
  ASSERT_TRUE(listing);
  EXPECT_EQ(listing->size(), 1u);  // no temporary file left behind
}

}  // namespace
}  // namespace orv
