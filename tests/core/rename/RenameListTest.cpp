/*
 * Follows files from a directory scan through sorting into a list of selectable lines, the moving
 * of selected lines, and the work list built from them. Small helpers turn plain strings into a
 * RenameListModel and back, so expectations read as whole lists. Messages go to a
 * RecordingMessages object, which lets a test check the exact text as well as silence. The scan
 * tests use real files in a temporary folder, because dates, sizes and links come from the file
 * system.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/rename/RenameListModel.h"
#include "core/rename/RenameScan.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"

namespace orv {
namespace {

// Appends every line before selecting, because the indices in `selected` count positions in the
// finished list.
RenameListModel ListOf(const std::vector<std::string>& lines, const std::vector<size_t>& selected) {
  RenameListModel list;
  for (const std::string& line : lines)
    list.Append(line);
  for (size_t i : selected)
    list.SetSelected(i, true);
  return list;
}

std::vector<std::string> Lines(const RenameListModel& list) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < list.Count(); ++i)
    lines.push_back(list.Text(i));
  return lines;
}

// Gives texts instead of indices, so that a selection can be compared across a move that changes
// the indices.
std::vector<std::string> SelectedLines(const RenameListModel& list) {
  std::vector<std::string> lines;
  for (size_t i : list.SelectedIndices())
    lines.push_back(list.Text(i));
  return lines;
}

TEST(MoveSelected, MovesTheSelectionAndStopsAtTheEnds) {
  struct Case {
    const char* what;
    RenameMoveKind kind;
    std::vector<size_t> selected;
    std::vector<std::string> expected;
  };
  // Each line's text is its starting index, so an expected list shows directly where every line
  // came from.
  const std::vector<std::string> four{"0", "1", "2", "3"};
  const Case cases[] = {
      {"up with the top line selected moves nothing",
       RenameMoveKind::Up,
       {0, 3},
       {"0", "1", "2", "3"}},
      {"up moves a block", RenameMoveKind::Up, {2, 3}, {"0", "2", "3", "1"}},
      {"top gathers in order", RenameMoveKind::Top, {0, 2}, {"0", "2", "1", "3"}},
      {"top of scattered lines", RenameMoveKind::Top, {1, 3}, {"1", "3", "0", "2"}},
      {"bot with the last line selected moves nothing",
       RenameMoveKind::Bottom,
       {3},
       {"0", "1", "2", "3"}},
      {"bot gathers in order", RenameMoveKind::Bottom, {0, 2}, {"1", "3", "0", "2"}},
      {"dn moves a block", RenameMoveKind::Down, {1, 2}, {"0", "3", "1", "2"}},
      {"dn with the last line selected moves nothing",
       RenameMoveKind::Down,
       {1, 3},
       {"0", "1", "2", "3"}},
      {"nothing selected", RenameMoveKind::Top, {}, {"0", "1", "2", "3"}},
  };
  for (const Case& c : cases) {
    RenameListModel list = ListOf(four, c.selected);
    std::vector<std::string> selectedBefore = SelectedLines(list);
    test::RecordingMessages messages;
    MoveSelected(list, c.kind, messages);
    EXPECT_EQ(Lines(list), c.expected) << c.what;
    // The same files stay selected, wherever they went.
    std::vector<std::string> selectedAfter = SelectedLines(list);
    // Only the set of files matters here. `selectedBefore` needs no sort, since the single-digit
    // lines start out in ascending order.
    std::sort(selectedAfter.begin(), selectedAfter.end());
    EXPECT_EQ(selectedAfter, selectedBefore) << c.what;
    EXPECT_TRUE(messages.shown.empty()) << c.what;
  }
}

TEST(MoveSelected, ReportsAnEmptyList) {
  RenameListModel list;
  test::RecordingMessages messages;
  // The message belongs to an empty list only; the "nothing selected" case above has lines but no
  // selection, and stays silent.
  MoveSelected(list, RenameMoveKind::Up, messages);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "No file selected!");
  EXPECT_EQ(messages.shown[0].caption, "ORV");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
}

TEST(BuildWorkList, TakesTheSelectedLinesTopToBottom) {
  RenameListModel list = ListOf({"c.txt", "a.jpg", ".profile", "README"}, {0, 2, 3});
  test::RecordingMessages messages;
  // The stale entry shows that the output is replaced, not added to: with it kept, the count below
  // would be 4.
  std::vector<RenameEntry> work{SplitFileName("stale")};
  ASSERT_TRUE(BuildWorkList(list, work, messages));
  ASSERT_EQ(work.size(), 3u);
  EXPECT_EQ(work[0].FileName(), "c.txt");
  // The last dot of ".profile" is its first character, so the whole name is extension and the base
  // name is empty.
  EXPECT_EQ(work[1].baseName, "");
  EXPECT_EQ(work[1].extension, ".profile");
  EXPECT_EQ(work[2].extension, "");

  list.ClearAll();
  // Without work the call returns false, empties the vector and shows nothing, so a caller has to
  // look at the result.
  EXPECT_FALSE(BuildWorkList(list, work, messages));
  EXPECT_TRUE(work.empty());
  EXPECT_TRUE(messages.shown.empty());
}

// A folder whose name, date and size orders all differ, with a subdirectory and a hidden file.
class RenameFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // Created oldest first; the modification times agree for file systems without birth times.
    Make("file9.jpg", 3, 1000);
    Make("B.txt", 1, 2000);
    Make("file10.png", 2, 3000);
    Make(".hidden", 4, 4000);
    dir.MakeDir("sub.dir");
  }
  void Make(const std::string& name, size_t size, long seconds) {
    // Passing the previous file's path makes birth times follow the order of the calls. The
    // returned path is kept for the next call and for setting the times below.
    last = dir.WriteBornAfter(name, std::string(size, 'x'), last);
    // The first element is the access time, the second the modification time.
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    utimensat(AT_FDCWD, last.c_str(), times, 0);
  }
  // Scans afresh for each key, so no earlier order can influence the result. The list starts with
  // a selected line that is not a file of the folder; resorting must drop that line and leave
  // nothing selected.
  std::vector<std::string> Sorted(SortKey key) {
    std::vector<RenameEntry> files;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_TRUE(ScanDirectory(dir.path(), messages, files));
    RenameListModel list = ListOf({"by hand"}, {0});
    ResortFiles(files, key, list);
    EXPECT_TRUE(list.SelectedIndices().empty());
    return Lines(list);
  }

  test::TempDir dir;
  std::string last;  // the file made last
  test::RecordingMessages messages;
};

TEST_F(RenameFolder, ScanListsEveryFileButNoDirectoryInListingOrder) {
  std::vector<RenameEntry> files;
  ASSERT_TRUE(ScanDirectory(dir.path(), messages, files));
  std::vector<std::string> names;
  for (const RenameEntry& e : files)
    names.push_back(e.FileName());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "B.txt", "file10.png", "file9.jpg"}));
  EXPECT_EQ(files[1].Size(), 1u);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(RenameFolder, SortsByNameIgnoringCaseAndExtensionThenByDateAndSize) {
  // The base name of ".hidden" is empty and so comes first. Dates run from oldest to newest and
  // sizes from smallest to largest, here 1, 2, 3 and 4 bytes.
  EXPECT_EQ(Sorted(SortKey::Name),
            (std::vector<std::string>{".hidden", "B.txt", "file10.png", "file9.jpg"}));
  EXPECT_EQ(Sorted(SortKey::Date),
            (std::vector<std::string>{"file9.jpg", "B.txt", "file10.png", ".hidden"}));
  EXPECT_EQ(Sorted(SortKey::Size),
            (std::vector<std::string>{"B.txt", "file10.png", "file9.jpg", ".hidden"}));
}

TEST(ScanDirectory, LeavesOutLinksToDirectoriesWithOrWithoutDetails) {
  test::TempDir dir;
  dir.Write("photo.jpg", "12345");
  dir.MakeDir("sub");
  // A relative link target is resolved from the folder that holds the link, so "sub" works
  // whatever the current directory is.
  ASSERT_EQ(symlink("sub", (dir / "to-sub").c_str()), 0);
  ASSERT_EQ(symlink("photo.jpg", (dir / "to-photo").c_str()), 0);
  // A link to nothing does not lead to a directory, so it stays in the listing as a file.
  ASSERT_EQ(symlink("missing", (dir / "dangling").c_str()), 0);
  // Both modes must give the same names; sizes are checked only when details were asked for.
  for (const bool withDetails : {true, false}) {
    test::RecordingMessages messages;
    std::vector<RenameEntry> files;
    ASSERT_TRUE(ScanDirectory(dir.path(), messages, files, withDetails));
    std::vector<std::string> names;
    for (const RenameEntry& e : files)
      names.push_back(e.FileName());
    EXPECT_EQ(names, (std::vector<std::string>{"dangling", "photo.jpg", "to-photo"}));
    if (withDetails) {
      // A link counts with the size of the file it names.
      EXPECT_EQ(files[1].Size(), 5u);
      EXPECT_EQ(files[2].Size(), 5u);
    }
  }
}

TEST(SortFiles, OrdersByBaseNameWhereTheListingDiffersAndKeepsTiesInListingOrder) {
  // Listed by whole name: "a-b.png" before "a.jpg" ('-' before '.'); "B.txt" before "b.jpg".
  std::vector<RenameEntry> files;
  for (const char* name : {"a-b.png", "a.jpg", "B.txt", "b.jpg"})
    files.push_back(SplitFileName(name));
  // "a" is a prefix of "a-b", so a.jpg moves to the front. "B" and "b" compare equal, and their
  // order survives only if the sort is stable.
  SortFiles(files, SortKey::Name);
  std::vector<std::string> names;
  for (const RenameEntry& e : files)
    names.push_back(e.FileName());
  EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "a-b.png", "B.txt", "b.jpg"}));
}

TEST(CompareByName, IgnoresExtensionsAndCase) {
  EXPECT_EQ(CompareByName(SplitFileName("a.jpg"), SplitFileName("A.txt")), 0);
  EXPECT_LT(CompareByName(SplitFileName("file10.jpg"), SplitFileName("file9.jpg")), 0);
}

TEST(CompareBySize, UsesBothHalvesUnsigned) {
  RenameEntry small, big;
  // With the other halves at zero, `small` is 4294967295 bytes and `big` is 4294967296, one more.
  // The low halves alone would order them the wrong way round.
  small.sizeLow = 0xFFFFFFFFu;
  big.sizeHigh = 1;
  EXPECT_LT(CompareBySize(small, big), 0);
  EXPECT_GT(CompareBySize(big, small), 0);
}

// A folder without files, and folders that cannot be read: each says which it is.
TEST(ScanDirectory, ReportsAFolderWithoutFilesOrOneItCannotRead) {
  test::TempDir dir;
  dir.MakeDir("only/sub");
  const std::string file = dir.Write("a.jpg", "");
  // In the "missing" case `/` binds tighter than `+`, so the error text is joined to the folder as
  // part of the last path component; the resulting string is still the path followed by the
  // reason.
  const std::pair<std::string, std::string> cases[] = {
      {dir / "only", "No files found!"},
      {dir / "missing",
       "Couldn't read the directory.\n" + dir / "missing: No such file or directory"},
      {file, "Couldn't read the directory.\n" + file + ": Not a directory"},
  };
  for (const auto& [path, text] : cases) {
    test::RecordingMessages messages;
    std::vector<RenameEntry> files{SplitFileName("stale")};
    // An empty folder and an unreadable one both return false and clear the output; only the
    // message tells them apart.
    EXPECT_FALSE(ScanDirectory(path, messages, files));
    EXPECT_TRUE(files.empty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, text);
    EXPECT_EQ(messages.shown[0].caption, "Error");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
  }
}

TEST(ResortFiles, LeavesTheListAloneWithoutScannedFiles) {
  std::vector<RenameEntry> none;
  RenameListModel list = ListOf({"x", "y"}, {1});
  // With no scanned files the call changes nothing, so even the selection survives, whereas a real
  // resort clears it.
  ResortFiles(none, SortKey::Name, list);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(list.IsSelected(1));
}

}  // namespace
}  // namespace orv
