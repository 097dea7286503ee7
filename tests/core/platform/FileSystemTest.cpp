#include "core/platform/FileSystem.h"

#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/platform/Strings.h"
#include "support/TempDir.h"

namespace {

// Calls of readdir still to succeed before one fails with EIO; -1 means never fail. Every other
// readdir in this test program goes straight through to the C library's.
int readdirCallsBeforeFailure = -1;

}  // namespace

extern "C" struct dirent* readdir(DIR* dir) {
  using Readdir = struct dirent* (*)(DIR*);
  static const auto next = reinterpret_cast<Readdir>(dlsym(RTLD_NEXT, "readdir"));
  if (readdirCallsBeforeFailure == 0) {
    readdirCallsBeforeFailure = -1;
    errno = EIO;
    return nullptr;
  }
  if (readdirCallsBeforeFailure > 0)
    --readdirCallsBeforeFailure;
  return next(dir);
}

namespace orv {
namespace {

TEST(FileSystem, ReadErrorPartWayGivesNoListing) {
  test::TempDir dir;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
    dir.Write(name, "");
  ASSERT_EQ(ListDirectory(dir.path())->size(), 5u);
  // "." and ".." come first or among the others; three calls always leave names unread.
  readdirCallsBeforeFailure = 3;
  EXPECT_FALSE(ListDirectory(dir.path()));
  readdirCallsBeforeFailure = 3;
  EXPECT_FALSE(ListDirectory(dir.path(), true));
  readdirCallsBeforeFailure = 3;
  EXPECT_FALSE(ListDirectoryNames(dir.path()));
  readdirCallsBeforeFailure = -1;
  EXPECT_EQ(ListDirectoryNames(dir.path())->size(), 5u);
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
