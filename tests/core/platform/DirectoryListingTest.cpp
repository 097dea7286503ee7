#include "core/platform/DirectoryListing.h"

#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/FileSystem.h"
#include "core/platform/Strings.h"
#include "support/TempDir.h"

namespace {

// Reads of a directory still to succeed before one fails with EIO; -1 means never fail. While
// a failure is pending each read returns at most two entries, so that the failure comes part
// way. Every other read in this test program goes straight through to the C library.
int directoryReadsBeforeFailure = -1;

}  // namespace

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

// The names ListDirectoryInto hands over and `keep` accepts, put into the order it gives;
// {"(failed)"} when it fails, and {"(told)"} when it failed after telling of entries.
std::vector<std::string> NamesInto(const std::string& path,
                                   const std::function<bool(std::string_view)>& keep = nullptr) {
  std::vector<std::string> names;
  bool told = false;
  Result<ListingOrder> listed = ListDirectoryInto(
      path, false,
      [&](size_t most) {
        told = true;
        names.reserve(most);
      },
      [&](const DirectoryEntryView& e) {
        told = true;
        if (keep && !keep(e.name))
          return false;
        names.emplace_back(e.name);
        return true;
      });
  if (!listed)
    return {told ? "(told)" : "(failed)"};
  PutInWindowsOrder(names, *listed);
  return names;
}

TEST(DirectoryListing, ReadErrorPartWayGivesNoListing) {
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
  directoryReadsBeforeFailure = 2;
  EXPECT_EQ(NamesInto(dir.path()), std::vector<std::string>{"(failed)"});
  directoryReadsBeforeFailure = -1;
  EXPECT_EQ(ListDirectoryNames(dir.path())->size(), 5u);
}

// Long listings come in the order a plain sort by WindowsNameLess gives, names that agree far
// past their shared start among them; the views outlive a move of the listing, and the names
// span several reads of the directory.
TEST(DirectoryListing, LongListingsInWindowsOrder) {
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
  EXPECT_EQ(NamesInto(dir.path(), keep), expected);
}

// Files made in name order, in reverse and in order but for two neighbours: a file system that
// lists in the order files came, or newest first (tmpfs), hands over the first two in order or
// turned round, and only a listing wholly in order either way may be taken as it comes. Names
// alike but for case share their sort key and are told apart by the full comparison.
TEST(DirectoryListing, ListingsMadeInNameOrderComeSorted) {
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
        EXPECT_EQ(ListDirectoryNames(dir.path()).value_or({}), expected) << parent << " " << count;
        EXPECT_EQ(NamesInto(dir.path()), expected) << parent << " " << count;
      }
    }
  }
}

TEST(DirectoryListing, PathWithNulByteNamesNothing) {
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

TEST(DirectoryListing, ListsSortedTheWindowsWay) {
  test::TempDir dir;
  dir.Write("b.jpg", "");
  dir.Write("A.jpg", "");
  dir.Write("_x", "");
  dir.Write("1", "");
  dir.MakeDir("sub.jpg");
  auto listing = ListDirectory(dir.path());
  ASSERT_TRUE(listing);
  std::vector<std::string> names;
  for (auto& e : *listing)
    names.push_back(e.name + (e.isDirectory ? "/" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"1", "_x", "A.jpg", "b.jpg", "sub.jpg/"}));
  EXPECT_FALSE(ListDirectory(dir / "nope"));
}

// Names built to meet every way two names can stand: a shared prefix in mixed case, names that
// end inside it or soon after it, differences only in case, long runs alike, bytes above 0x7F
// and the punctuation between the capitals and the small letters.
TEST(DirectoryListing, ListingOrderMatchesWindowsNameLess) {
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
