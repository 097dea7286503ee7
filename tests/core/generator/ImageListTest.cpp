/*
 * Checks how a gallery list turns a thumbnail name into its two web addresses, which names it
 * accepts as images, and how it fills itself from a folder or from ready entries. The address and
 * filter rules run as parameterised cases on plain strings, without touching the disk. The scan
 * tests work on a real temporary folder: a test writes files, builds a list on the fixture's
 * settings, scans, and then looks at both the list and the recorded messages. A stale or kept
 * entry added before a scan shows whether that scan replaced the old content or left it.
 */
#include "core/generator/ImageList.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/settings/Settings.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"

namespace orv {
namespace {

// fileName is the thumbnail's name. The full-size name comes from it by dropping as many leading
// bytes as the prefix has, so "tn_cat.jpg" with "tn_" gives "cat.jpg".
struct AddImageCase {
  std::string thumbWebPath, fullSizeWebPath, prefix, fileName;
  std::string thumbUrl, fullSizeUrl;
};

class AddImageTest : public testing::TestWithParam<AddImageCase> {};

TEST_P(AddImageTest, BuildsBothAddresses) {
  const AddImageCase& c = GetParam();
  PathsSettings paths;
  paths.thumbWebPath = c.thumbWebPath;
  paths.fullSizeWebPath = c.fullSizeWebPath;
  paths.thumbPrefix = c.prefix;
  ImageList list(paths);
  list.AddImage(c.fileName, "alt=\"x\"");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.images()[0], (GalleryImage{c.fileName, c.thumbUrl, c.fullSizeUrl, "alt=\"x\""}));
}

// An empty web path adds no slash, so the address is the bare name. The cut goes by length:
// "xyzdog.gif" loses three bytes and becomes "dog.gif", "tn_" leaves an empty name and so "f/",
// and "ab", shorter than the prefix, also leaves an empty name instead of reading past its end.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddImageTest,
    testing::Values(AddImageCase{"../thumbs", "../images", "tn_", "tn_cat.jpg",
                                 "../thumbs/tn_cat.jpg", "../images/cat.jpg"},
                    AddImageCase{"", "", "", "cat.jpg", "cat.jpg", "cat.jpg"},
                    AddImageCase{"", "", "tn_", "tn_cat.jpg", "tn_cat.jpg", "cat.jpg"},
                    // The case of the kept part stays; the prefix is cut whatever the bytes are.
                    AddImageCase{"t", "f", "tn_", "TN_a.JPG", "t/TN_a.JPG", "f/a.JPG"},
                    AddImageCase{"t", "f", "tn_", "xyzdog.gif", "t/xyzdog.gif", "f/dog.gif"},
                    AddImageCase{"t", "f", "tn_", "tn_", "t/tn_", "f/"},
                    AddImageCase{"t", "", "tn_", "ab", "t/ab", ""},
                    // Web paths are used as typed: no slash removed, no backslash turned.
                    AddImageCase{"../thumbs/", "..\\images", "", "a.jpg", "../thumbs//a.jpg",
                                 "..\\images/a.jpg"},
                    // A name's own characters that would change the address are percent-encoded.
                    AddImageCase{"t", "f", "tn_", "tn_50% #1.jpg", "t/tn_50%25 %231.jpg",
                                 "f/50%25 %231.jpg"},
                    AddImageCase{"t", "f", "", "a\"<>:\\|?*\x01\x1f.jpg",
                                 "t/a%22%3C%3E%3A%5C%7C%3F%2A%01%1F.jpg",
                                 "f/a%22%3C%3E%3A%5C%7C%3F%2A%01%1F.jpg"},
                    AddImageCase{"t", "f", "", "caf\xc3\xa9 au lait.jpg",
                                 "t/caf\xc3\xa9 au lait.jpg", "f/caf\xc3\xa9 au lait.jpg"}));

// The three type switches are independent: jpg does not cover jpeg, nor the other way round.
struct FilterCase {
  bool jpg, jpeg, gif;
  std::string prefix, name;
  bool taken;
};

class IsGalleryImageTest : public testing::TestWithParam<FilterCase> {};

TEST_P(IsGalleryImageTest, Filters) {
  const FilterCase& c = GetParam();
  PathsSettings paths;
  paths.typeJpg = c.jpg;
  paths.typeJpeg = c.jpeg;
  paths.typeGif = c.gif;
  paths.thumbPrefix = c.prefix;
  EXPECT_EQ(ImageList(paths).IsGalleryImage(c.name), c.taken) << c.name;
}

// A name needs both the prefix at its start and an enabled extension at its end, each compared
// without regard to case. With an empty prefix ".jpg" passes, since nothing has to stand before
// the dot, while "jpg" fails for want of the dot and "tn.jpg" for want of the underscore.
INSTANTIATE_TEST_SUITE_P(Cases, IsGalleryImageTest,
                         testing::Values(FilterCase{true, false, true, "tn_", "TN_a.JPG", true},
                                         FilterCase{true, false, true, "tn_", "tn_b.gif", true},
                                         FilterCase{true, false, true, "tn_", "a.jpg", false},
                                         FilterCase{true, false, true, "tn_", "b.gif", false},
                                         FilterCase{true, false, true, "tn_", "tn_c.jpeg", false},
                                         FilterCase{false, true, false, "", "x.jpeg", true},
                                         FilterCase{false, true, false, "", "x.jpg", false},
                                         FilterCase{true, false, false, "", ".jpg", true},
                                         FilterCase{true, false, false, "", "jpg", false},
                                         FilterCase{true, false, false, "", "a.jpg.txt", false},
                                         FilterCase{true, true, true, "", "a.GiF", true},
                                         FilterCase{true, false, false, "tn_", "tn.jpg", false}));

class ScanTest : public testing::Test {
 protected:
  // The members are constructed before this body runs, so dir already has its path here although
  // it is declared further down.
  ScanTest() {
    paths.typeJpg = true;
    paths.typeGif = true;
    paths.thumbPrefix = "tn_";
    paths.thumbWebPath = "th";
    paths.thumbDir = dir.path();
  }
  std::vector<std::string> Names(const ImageList& list) {
    std::vector<std::string> names;
    for (const GalleryImage& e : list.images())
      names.emplace_back(e.fileName);
    return names;
  }
  test::TempDir dir;
  PathsSettings paths;
  test::RecordingMessages messages;
};

TEST_F(ScanTest, TakesMatchingNamesInWindowsOrder) {
  // Written out of order, with "a.jpg" lacking the prefix and "tn_d.png" lacking an enabled type,
  // so the scan has to both sort and filter.
  for (const char* name :
       {"tn_b.gif", "TN_a.JPG", "tn_ c.jpg", "tn_\xc3\xa9t\xc3\xa9.jpg", "tn_say \"hi\".jpg",
        "tn_10.jpg", "tn_9.jpg", "a.jpg", "tn_d.png", "tn_Z.gif"}) {
    dir.Write(name, "x");
  }
  dir.MakeDir("tn_folder.jpg");  // judged by its name alone
  dir.MakeDir("other");
  ImageList list(paths);
  list.AddImage("stale.jpg", "");
  ASSERT_TRUE(list.ScanThumbnailsDirectory(messages));
  EXPECT_TRUE(messages.shown.empty());
  // The order ignores case, which puts "TN_a.JPG" before "tn_b.gif". Digits compare one by one and
  // not as numbers, so "tn_10.jpg" precedes "tn_9.jpg". The stale entry is gone because a
  // successful scan replaces the list.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"tn_ c.jpg", "tn_10.jpg", "tn_9.jpg", "TN_a.JPG",
                                                   "tn_b.gif", "tn_folder.jpg", "tn_say \"hi\".jpg",
                                                   "tn_Z.gif", "tn_\xc3\xa9t\xc3\xa9.jpg"}));
  // Index 6 is the name with quotes. They become %22 in the address, the blank stays, and fileName
  // keeps the raw characters.
  EXPECT_EQ(list.images()[6].thumbUrl, "th/tn_say %22hi%22.jpg");
  EXPECT_EQ(list.images()[6].description, "");
}

TEST_F(ScanTest, MissingDirectoryLeavesTheListAlone) {
  paths.thumbDir = dir / "nowhere";
  ImageList list(paths);
  list.AddImage("kept.jpg", "");
  EXPECT_FALSE(list.ScanThumbnailsDirectory(messages));
  ASSERT_EQ(messages.shown.size(), 1u);
  // The / binds tighter than the +, so the path is joined before the message text is put in front
  // of it.
  EXPECT_EQ(messages.shown[0].text, "Path not found " + dir / "nowhere");
  EXPECT_EQ(messages.shown[0].caption, "ORV");
  EXPECT_EQ(list.size(), 1u);
}

// Unlike a missing folder, a folder that exists but yields no image drops the earlier entries
// before the scan reports failure.
TEST_F(ScanTest, NoImageOrUnreadableDirectoryEmptiesTheList) {
  dir.Write("readme.txt", "x");
  dir.Write("a.jpg", "x");  // lacks the prefix
  ImageList list(paths);
  list.AddImage("stale.jpg", "");
  EXPECT_FALSE(list.ScanThumbnailsDirectory(messages));
  EXPECT_TRUE(list.empty());
  // A plain file exists but cannot be listed.
  paths.thumbDir = dir / "readme.txt";
  // The list was built before thumbDir changed, yet the second message names the new path. The
  // list therefore reads the caller's settings at scan time, and those settings must outlive it.
  EXPECT_FALSE(list.ScanThumbnailsDirectory(messages));
  EXPECT_EQ(messages.Texts(),
            (std::vector<std::string>{"No images files found in " + dir.path(),
                                      "No images files found in " + dir / "readme.txt"}));
}

TEST(ImageListFromFile, KeepsTheFileOrderAndAppends) {
  PathsSettings paths;
  paths.thumbPrefix = "tn_";
  ImageList list(paths);
  list.AddImage("first.jpg", "");
  // Entries arrive with empty addresses, which the list fills in. Neither sorting nor the prefix
  // filter applies here: "zz.jpg" is taken, stays ahead of "tn_aa.gif", and loses its first three
  // bytes to give the full-size name "jpg".
  list.AddImagesFromThumbnailsFile({{"zz.jpg", "", "", "alt=\"z\""}, {"tn_aa.gif", "", "", ""}});
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.images()[1], (GalleryImage{"zz.jpg", "zz.jpg", "jpg", "alt=\"z\""}));
  EXPECT_EQ(list.images()[2].fullSizeUrl, "aa.gif");
}

}  // namespace
}  // namespace orv
