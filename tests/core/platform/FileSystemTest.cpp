#include "core/platform/FileSystem.h"

#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/platform/Strings.h"
#include "support/TempDir.h"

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
  directoryReadsBeforeFailure = -1;
  EXPECT_EQ(ListDirectoryNames(dir.path())->size(), 5u);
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

TEST(FileSystem, SafeSaveWritesThroughASymbolicLink) {
  test::TempDir dir;
  const std::string target = dir.Write("real.ini", "old");
  const std::string link = dir / "orv.ini";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  EXPECT_TRUE(SaveFileSafely(link, "new"));
  struct stat st {};
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(test::TempDir::Read(target), "new");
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
