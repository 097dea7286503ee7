/*
 * Checks how the web addresses of a gallery are matched with files on disk. The fixture lays out a
 * small site, and Missing sets the web paths, builds a two-image list and returns what
 * FindMissingAddresses reports, grouped by kind of address. The tests then vary the addresses, the
 * scanned folder and the escapes, and compare counts and first paths.
 */
#include "core/generator/AddressCheck.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace orv {
namespace {

// Pages in out/, thumbnails in thumbs/, photos in images/, a background beside the pages.
class AddressCheckTest : public ::testing::Test {
 protected:
  AddressCheckTest() {
    dir.Write("thumbs/tn_a#1.jpg", "");
    dir.Write("thumbs/tn_b.jpg", "");
    dir.Write("images/a#1.jpg", "");
    dir.Write("images/b.jpg", "");
    dir.Write("out/sky.png", "");
    settings.paths.outputDir = dir / "out";
  }
  // Builds a new image list on each call, so a test may call it repeatedly with other paths. The
  // thumbPrefix has to be set beforehand, because the list is built from settings.paths. An empty
  // background yields no group.
  std::vector<MissingAddresses> Missing(const std::string& thumbWebPath,
                                        const std::string& fullSizeWebPath,
                                        const std::string& background = "",
                                        const std::string& scannedFolder = "") {
    settings.paths.thumbWebPath = thumbWebPath;
    settings.paths.fullSizeWebPath = fullSizeWebPath;
    settings.paths.bgImageWebPath = background;
    ImageList images(settings.paths);
    images.AddImage("tn_a#1.jpg", "");
    images.AddImage("tn_b.jpg", "");
    return FindMissingAddresses(settings, images.images(), scannedFolder);
  }

  test::TempDir dir;
  GallerySettings settings;
};

TEST_F(AddressCheckTest, CountsEachKindAndNamesItsFirstMissingFile) {
  settings.paths.thumbPrefix = "tn_";
  // Every address right, the percent-encoded "#" read back as the name's own.
  EXPECT_TRUE(Missing("../thumbs", "../images/", "sky.png").empty());

  // An empty web path means the folder of the pages, so the thumbnails are looked for in out/
  // itself. The paths reported keep their ".." as joined.
  const std::vector<MissingAddresses> missing = Missing("", "../photos", "bg/sky.png");
  ASSERT_EQ(missing.size(), 3u);
  EXPECT_EQ(missing[0].what, "thumbnail");
  EXPECT_EQ(missing[0].setting, "thumbWebPath");
  EXPECT_EQ(missing[0].count, 2u);
  EXPECT_EQ(missing[0].firstPath, dir / "out/tn_a#1.jpg");
  EXPECT_EQ(missing[1].what, "full-size image");
  EXPECT_EQ(missing[1].count, 2u);
  EXPECT_EQ(missing[1].firstPath, dir / "out/../photos/a#1.jpg");
  EXPECT_EQ(missing[2].setting, "bgImageWebPath");
  EXPECT_EQ(missing[2].firstPath, dir / "out/bg/sky.png");
}

TEST_F(AddressCheckTest, TakesTheScannedFolderForWhatItHeldButNoOtherFolder) {
  settings.paths.thumbPrefix = "tn_";
  const std::string scanned = dir / "thumbs";
  EXPECT_TRUE(Missing("../thumbs", "../images", "", scanned).empty());
  // This spelling, with "./" in front and a slash at the end, still has to be recognised as the
  // scanned folder.
  EXPECT_TRUE(Missing("./../thumbs/", "../images", "", scanned).empty());
  // The same names in another folder, or another name in the scanned one.
  dir.Write("thumbs/a#1.jpg", "");
  // The folder images/ has neither "tn_" name, so both thumbnails are missing. Of the full-size
  // names, thumbs/ has the "a#1.jpg" just written but not "b.jpg", which leaves one.
  std::vector<MissingAddresses> missing = Missing("../images", "../thumbs", "", scanned);
  ASSERT_EQ(missing.size(), 2u);
  EXPECT_EQ(missing[0].what, "thumbnail");
  EXPECT_EQ(missing[0].count, 2u);
  EXPECT_EQ(missing[0].firstPath, dir / "out/../images/tn_a#1.jpg");
  EXPECT_EQ(missing[1].what, "full-size image");
  EXPECT_EQ(missing[1].count, 1u);
  EXPECT_EQ(missing[1].firstPath, dir / "out/../thumbs/b.jpg");
}

TEST_F(AddressCheckTest, ReadsAnAddressAsABrowserDoes) {
  dir.Write("out/50% off.png", "");
  dir.Write("out/sky%zz.png", "");
  dir.Write("out/a/b.png", "");
  // "50%25%20off.png" decodes to "50% off.png", and anything from "?" or "#" on is cut before the
  // lookup. A "%" at the end, or with one digit after it, stays in the name, so the last two cases
  // match no file.
  const struct {
    const char* address;
    bool found;
  } cases[] = {
      {"50%25%20off.png", true},  // escapes in a row and apart
      {"50%25%20off.png?v=2#top", true},
      {"sky%zz.png", true},  // a "%" without two hex digits is itself
      {"sky%zz.png#a?b", true},
      {"a%2Fb.png", true},  // an escaped "/" still parts the folders
      {"a/b.png%", false},
      {"50%25 off.png%2", false},
  };
  settings.paths.thumbPrefix = "tn_";
  for (const auto& c : cases) {
    const std::vector<MissingAddresses> missing = Missing("../thumbs", "../images", c.address);
    EXPECT_EQ(missing.empty(), c.found) << c.address;
  }
}

TEST_F(AddressCheckTest, LeavesAddressesThatAreNotRelativeAlone) {
  settings.paths.thumbPrefix = "tn_";
  // A scheme, a host or a leading slash means that the address does not start from the output
  // folder, so there is no local path to test.
  for (const char* elsewhere :
       {"http://example.com/thumbs", "//example.com/thumbs", "/thumbs", "file:///thumbs"}) {
    const std::vector<MissingAddresses> missing = Missing(elsewhere, elsewhere, elsewhere);
    // The message is evaluated only on failure, when missing has at least one entry, so front() is
    // valid.
    EXPECT_TRUE(missing.empty()) << elsewhere << ": " << missing.front().what;
  }
}

}  // namespace
}  // namespace orv
