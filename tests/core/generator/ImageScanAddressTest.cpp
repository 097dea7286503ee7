#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/generator/ImageList.h"
#include "core/settings/Settings.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"

namespace orv {
namespace {

// The scan builds its addresses on its own path; they must be exactly those AddImage gives the
// same names, including bytes that need encoding in the prefix, in the rest and at the seam.
TEST(ScanAddresses, MatchThoseOfAddImage) {
  struct Case {
    std::string prefix, thumbWebPath, fullSizeWebPath;
  };
  const Case cases[] = {
      {"t#_", "../thumbs", "../images"}, {"T#_", "", "full"}, {"", "th", ""}, {"x:", "a b", "c?d"}};
  for (const Case& c : cases) {
    test::TempDir dir;
    const std::string prefix = c.prefix.empty() ? "" : "t#_";
    std::vector<std::string> names = {"a.jpg",          "%b%.jpg",  "#.jpg",
                                      "say \"hi\".jpg", "\x01.jpg", "&copy;\xe9.jpg",
                                      "caf\xc3\xa9.jpg"};
    for (std::string& name : names) {
      name = (c.prefix == "x:" ? "X:" : prefix) + name;
      dir.Write(name, "");
    }
    PathsSettings paths;
    paths.typeJpg = true;
    paths.thumbPrefix = c.prefix;
    paths.thumbWebPath = c.thumbWebPath;
    paths.fullSizeWebPath = c.fullSizeWebPath;
    paths.thumbDir = dir.path();
    ImageList scanned(paths);
    test::RecordingMessages messages;
    ASSERT_TRUE(scanned.ScanThumbnailsDirectory(messages)) << c.prefix;
    ImageList added(paths);
    for (const GalleryImage& e : scanned.images())
      added.AddImage(e.fileName, "");
    EXPECT_EQ(scanned.size(), names.size()) << c.prefix;
    EXPECT_EQ(scanned.images(), added.images()) << c.prefix;
  }
}

// A prefix that ends inside a UTF-8 letter leaves a stray byte at the start of the full-size
// name, though the thumbnail's name is valid.
TEST(ScanAddresses, PrefixEndingInsideALetter) {
  test::TempDir dir;
  dir.Write("\xc3\xa9t\xc3\xa9.jpg", "");
  PathsSettings paths;
  paths.typeJpg = true;
  paths.thumbPrefix = "\xc3";
  paths.thumbWebPath = "t";
  paths.fullSizeWebPath = "f";
  paths.thumbDir = dir.path();
  ImageList scanned(paths);
  test::RecordingMessages messages;
  ASSERT_TRUE(scanned.ScanThumbnailsDirectory(messages));
  ASSERT_EQ(scanned.size(), 1u);
  EXPECT_EQ(scanned.images()[0].thumbUrl, "t/\xc3\xa9t\xc3\xa9.jpg");
  EXPECT_EQ(scanned.images()[0].fullSizeUrl, "f/%A9t\xc3\xa9.jpg");
}

}  // namespace
}  // namespace orv
