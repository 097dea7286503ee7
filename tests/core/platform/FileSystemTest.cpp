#include "core/platform/FileSystem.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/Strings.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace {

// Reads of a directory still to succeed before one fails with EIO; -1 means never fail. While
// a failure is pending each read returns at most two entries, so that the failure comes part
// way. Every other read in this test program goes straight through to the C library.
int directoryReadsBeforeFailure = -1;

// At most this many bytes per gather write when positive, as a system may write less than asked.
size_t gatherWriteLimit = 0;

}  // namespace

extern "C" ssize_t writev(int fd, const struct iovec* iov, int count) {
  using Writev = ssize_t (*)(int, const struct iovec*, int);
  static const auto next = reinterpret_cast<Writev>(dlsym(RTLD_NEXT, "writev"));
  if (gatherWriteLimit == 0)
    return next(fd, iov, count);
  std::vector<struct iovec> part;
  size_t left = gatherWriteLimit;
  for (int k = 0; k < count && left > 0; ++k) {
    const size_t n = std::min(left, iov[k].iov_len);
    part.push_back({iov[k].iov_base, n});
    left -= n;
  }
  return next(fd, part.data(), static_cast<int>(part.size()));
}

extern "C" ssize_t getdents64(int fd, void* buffer, size_t length) {
  using Getdents = ssize_t (*)(int, void*, size_t);
  static const auto next = reinterpret_cast<Getdents>(dlsym(RTLD_NEXT, "getdents64"));
  if (directoryReadsBeforeFailure == 0) {
    directoryReadsBeforeFailure = -1;
    errno = EIO;
    return -1;
  }
  if (directoryReadsBeforeFailure > 0) {
    --directoryReadsBeforeFailure;
    length = std::min<size_t>(length, 64);
  }
  return next(fd, buffer, length);
}

namespace {

// While set, the file system refuses nameless files (O_TMPFILE), as older ones do.
bool tmpfileUnsupported = false;

template <typename Open>
int OpenUnlessNameless(Open next, const char* path, int flags, va_list args) {
  const mode_t mode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE
                          ? static_cast<mode_t>(va_arg(args, int))
                          : 0;
  if (tmpfileUnsupported && (flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return next(path, flags, mode);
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

TEST(FileSystem, ReadErrorPartWayGivesNoListing) {
  test::TempDir dir;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
    dir.Write(name, "");
  ASSERT_EQ(ListDirectory(dir.path())->size(), 5u);
  // Two reads of at most two entries each leave at least three of the seven unread.
  directoryReadsBeforeFailure = 2;
  EXPECT_FALSE(ListDirectory(dir.path()));
  directoryReadsBeforeFailure = 2;
  EXPECT_FALSE(ListDirectory(dir.path(), true));
  directoryReadsBeforeFailure = 2;
  EXPECT_FALSE(ListDirectoryNames(dir.path()));
  directoryReadsBeforeFailure = 2;
  EXPECT_FALSE(ListDirectoryNameViews(dir.path()));
  directoryReadsBeforeFailure = -1;
  EXPECT_EQ(ListDirectoryNames(dir.path())->size(), 5u);
}

// Long listings come in the order a plain sort by WindowsNameLess gives, names that agree far
// past their shared start among them; the views outlive a move of the listing, and the names
// span several reads of the directory.
TEST(FileSystem, LongListingsInWindowsOrder) {
  test::TempDir dir;
  std::vector<std::string> expected;
  for (int k = 0; k < 3000; ++k) {
    const std::string n = std::to_string(k * 7919 % 3000);
    expected.push_back((k % 3 == 0 ? "IMG_" : "img_") + n +
                       (k % 5 == 0 ? "_long name.jpg" : ".jpg"));
  }
  for (const char* n : {"img_longname_a", "IMG_longname_B", "img_longname_c", "img_longname_"})
    expected.push_back(n);
  for (const std::string& n : expected)
    dir.Write(n, "");
  dir.Write("b", "");
  std::sort(expected.begin(), expected.end(), WindowsNameLess);
  const auto keep = [](std::string_view name) { return name.size() > 1; };
  const auto names = ListDirectoryNames(dir.path(), keep);
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, expected);
  auto listing = ListDirectoryNameViews(dir.path(), keep);
  ASSERT_TRUE(listing);
  const DirectoryNames moved = std::move(*listing);
  EXPECT_EQ(std::vector<std::string>(moved.names.begin(), moved.names.end()), expected);
  EXPECT_EQ(ListDirectoryNameViews(dir.path())->names.size(), expected.size() + 1);
  EXPECT_FALSE(ListDirectoryNameViews(dir / "none"));
}

// Files made in name order, in reverse and in order but for two neighbours: a file system that
// lists in the order files came, or newest first (tmpfs), hands over the first two in order or
// turned round, and only a listing wholly in order either way may be taken as it comes. Names
// alike but for case share their sort key and are told apart by the full comparison.
TEST(FileSystem, ListingsMadeInNameOrderComeSorted) {
  std::vector<std::string> sorted;
  for (int k = 0; k < 150; ++k) {
    sorted.push_back("IMG_" + std::to_string(1000 + k) + ".jpg");
    sorted.push_back("img_" + std::to_string(1000 + k) + ".jpg");
  }
  std::sort(sorted.begin(), sorted.end(), WindowsNameLess);
  std::vector<std::string> swapped = sorted;
  std::swap(swapped[100], swapped[101]);
  std::vector<std::string> reversed(sorted.rbegin(), sorted.rend());
  std::vector<std::string> parents = {std::filesystem::temp_directory_path().string()};
  if (IsDirectory("/dev/shm") && ::access("/dev/shm", W_OK) == 0)
    parents.push_back("/dev/shm");  // tmpfs, where there is one
  for (const std::string& parent : parents) {
    for (size_t count : {size_t{40}, sorted.size()}) {
      const std::vector<std::string> expected(sorted.begin(),
                                              sorted.begin() + static_cast<std::ptrdiff_t>(count));
      for (const std::vector<std::string>* made : {&sorted, &swapped, &reversed}) {
        const test::TempDir dir(parent);
        for (const std::string& name : *made) {
          if (std::find(expected.begin(), expected.end(), name) != expected.end())
            dir.Write(name, "");
        }
        EXPECT_EQ(ListDirectoryNames(dir.path()), expected) << parent << " " << count;
      }
    }
  }
}

TEST(FileSystem, GatherWriteWritesEveryPieceInOrder) {
  // More pieces than one call takes, empty ones among them.
  std::vector<std::string> texts;
  for (int k = 0; k < 3000; ++k)
    texts.push_back(k % 7 == 0 ? std::string() : std::to_string(k) + std::string(k % 5, '.'));
  const std::vector<std::string_view> pieces(texts.begin(), texts.end());
  std::string whole;
  for (const std::string& t : texts)
    whole += t;
  test::TempDir dir;
  for (const size_t limit : {size_t{0}, size_t{7}, size_t{4096}}) {
    gatherWriteLimit = limit;
    bool failed = true;
    EXPECT_TRUE(WriteWholeFile(dir / "page.htm", pieces, &failed));
    gatherWriteLimit = 0;
    EXPECT_FALSE(failed);
    EXPECT_EQ(test::TempDir::Read(dir / "page.htm"), whole) << "at most " << limit << " a call";
  }
  EXPECT_FALSE(WriteWholeFile(dir / "no/such/dir.htm", pieces));
}

TEST(FileSystem, PathWithNulByteNamesNothing) {
  test::TempDir dir;
  dir.MakeDir("photos");
  dir.Write("photos/a.jpg", "");
  // The system would see only "…/photos", which exists.
  const std::string path = (dir / "photos") + std::string("\0/elsewhere", 11);
  EXPECT_FALSE(PathExists(path));
  EXPECT_FALSE(IsDirectory(path));
  EXPECT_FALSE(ListDirectory(path));
  EXPECT_FALSE(ListDirectoryNames(path));
  EXPECT_TRUE(IsDirectory(dir / "photos"));
}

TEST(FileSystem, ReadsOnlyRegularFiles) {
  test::TempDir dir;
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO with no writer would block a plain open and read for ever.
  EXPECT_FALSE(ReadWholeFile(fifo));
  EXPECT_FALSE(ReadWholeFile(dir.path()));
  EXPECT_FALSE(ReadFilePrefix("/dev/zero", 16));
  EXPECT_EQ(ReadWholeFile(dir.Write("a.txt", "text")), "text");
}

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
TEST(FileSystem, SafeSaveWritesThroughSymbolicLinks) {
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
    std::string error;
    EXPECT_EQ(SaveFileSafely(dir / "orv.ini", "new", &error), c.error == 0);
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
      EXPECT_EQ(error, std::strerror(c.error));
      EXPECT_TRUE(Names(dir / "sub").empty());
    }
  }
}

// With nameless files and without them (the named temporary file of the second way is
// removed again).
TEST(FileSystem, SafeSaveTakesAnyNameTheFileSystemTakes) {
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

TEST(FileSystem, SafeSaveFailureKeepsTheOldFile) {
  test::TempDir dir;
  const std::string path = dir.Write("a.orv", "old");
  dir.MakeDir("folder");
  std::string error;
  EXPECT_FALSE(SaveFileSafely(dir / "folder", "new", &error));
  EXPECT_EQ(error, std::strerror(EISDIR));
  EXPECT_FALSE(SaveFileSafely(dir / "missing/a.orv", "new", &error));
  EXPECT_EQ(error, std::strerror(ENOENT));
  ASSERT_EQ(::chmod(dir.path().c_str(), 0500), 0);
  test::AsUnprivilegedUser({dir.path()}, [&] {
    EXPECT_FALSE(SaveFileSafely(path, "new", &error));
    EXPECT_EQ(error, std::strerror(EACCES));
  });
  ASSERT_EQ(::chmod(dir.path().c_str(), 0700), 0);
  EXPECT_EQ(test::TempDir::Read(path), "old");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.orv", "folder"}));
}

// Saves of a large file, each stopped by a signal at a random moment: the folder then holds
// the old or the new file, whole, and nothing else. SIGKILL cannot be held back, so it is sent
// to saves that create the file (named only once complete); saves that replace one need a
// second name for two system calls and hold back the signals that can be held.
TEST(FileSystem, SafeSaveStoppedAtAnyMomentLeavesOldOrNewFile) {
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
          SaveFileSafely(path, b);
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

// Names built to meet every way two names can stand: a shared prefix in mixed case, names that
// end inside it or soon after it, differences only in case, long runs alike, bytes above 0x7F
// and the punctuation between the capitals and the small letters.
TEST(FileSystem, ListingOrderMatchesWindowsNameLess) {
  test::TempDir dir;
  std::mt19937 random(12345);
  const std::string alphabet = "aAbBzZ_~.09\xE9\xC9[`";
  const std::vector<std::string> prefixes = {"tn_", "TN_", "Tn_"};
  std::set<std::string> made;
  for (int i = 0; i < 400; ++i) {
    std::string name = prefixes[random() % prefixes.size()];
    const size_t length = random() % 14;
    for (size_t k = 0; k < length; ++k)
      name += alphabet[random() % alphabet.size()];
    if (name.size() > 3 && made.insert(name).second)
      dir.Write(name, "");
  }
  // One name ends before the others' shared prefix does.
  dir.Write("tn", "");
  made.insert("tn");
  std::vector<std::string> expected(made.begin(), made.end());
  std::sort(expected.begin(), expected.end(),
            [](const std::string& a, const std::string& b) { return WindowsNameLess(a, b); });

  const auto names = ListDirectoryNames(dir.path());
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, expected);
  const auto listing = ListDirectory(dir.path(), true);
  ASSERT_TRUE(listing);
  std::vector<std::string> listed;
  for (const DirectoryEntry& e : *listing)
    listed.push_back(e.name);
  EXPECT_EQ(listed, expected);
}

}  // namespace
}  // namespace orv
