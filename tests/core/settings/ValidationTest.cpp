/*
 * Exercises the validators behind three settings pages: paths, page setup and image layout. The
 * tests take a default settings struct, change some fields, run one validator and compare the
 * returned ok flag and focus id with what was expected. The validators get the settings by
 * reference and may rewrite them, so trimmed paths and parsed counts are checked in the struct
 * afterwards. Message boxes go to a recorder, which lets the tests check their number, order and
 * wording.
 */
#include "core/settings/Validation.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/RecordingMessages.h"
#include "support/TempDir.h"

namespace orv {
namespace {

// Two rows expect this text, one in directory mode and one in file mode, so the wording must be
// the same in both.
const char kTypeMessage[] = "You must check at least one image type.\nExample: gif or jpg";

// One edit to valid settings and its expected outcome. An empty text means that no message may
// appear; caption and icon are then not compared.
struct PathsCase {
  const char* name;
  // Gets the temporary directory as an argument because its path is known only when the test runs,
  // after the table was built.
  std::function<void(PathsSettings&, const test::TempDir&)> change;
  bool ok;
  std::string text;  // with "<dir>" for the temporary directory
  std::string caption;
  MessageIcon icon;
  // Compared in passing rows too. It is 0 on success and also for failures that point at no
  // control, such as a missing thumbnails file.
  int focus;
};

class ValidatePathsTest : public testing::TestWithParam<PathsCase> {};

// Rows may break several fields at once, yet one message at most is accepted, which pins down the
// order of the checks. EmptyOutputDir clears both directories and both types and still expects
// just the output directory text with focus 1000.
TEST_P(ValidatePathsTest, FirstFailureWins) {
  const PathsCase& c = GetParam();
  test::TempDir dir;
  PathsSettings paths = GallerySettings().paths;
  // Filled in before the row's edit, so that rows about later checks get past the directory
  // checks. The test creates neither directory, and DefaultsPass still expects success.
  paths.outputDir = "out";
  paths.thumbDir = "thumbs";
  c.change(paths, dir);
  test::RecordingMessages messages;
  const ValidationResult result = ValidatePathsPage(paths, messages);
  EXPECT_EQ(result.ok, c.ok);
  EXPECT_EQ(result.focusControl, c.focus);
  if (c.text.empty()) {
    EXPECT_TRUE(messages.shown.empty());
    return;
  }
  // Must be an ASSERT, as the lines below index the first message.
  ASSERT_EQ(messages.shown.size(), 1u);
  std::string text = c.text;
  // The 5 passed to replace is the length of "<dir>". Only the first occurrence is replaced, and
  // no row has more than one.
  if (const size_t at = text.find("<dir>"); at != std::string::npos) {
    text.replace(at, 5, dir.path());
  }
  EXPECT_EQ(messages.shown[0].text, text);
  EXPECT_EQ(messages.shown[0].caption, c.caption);
  EXPECT_EQ(messages.shown[0].icon, c.icon);
  EXPECT_EQ(messages.shown[0].buttons, MessageButtons::Ok);
}

// The lambda at the end turns the row name into part of the test name, which GoogleTest requires
// to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidatePathsTest,
    testing::Values(
        PathsCase{"DefaultsPass", [](PathsSettings&, const test::TempDir&) {}, true, "", "",
                  MessageIcon::None, 0},
        // The output directory comes first, even with no image type and no thumbnails.
        PathsCase{"EmptyOutputDir",
                  [](PathsSettings& p, const test::TempDir&) {
                    p.outputDir.clear();
                    p.thumbDir.clear();
                    p.typeJpg = p.typeGif = false;
                  },
                  false, "You must fill in an HTM output directory.", "ORV", MessageIcon::None,
                  1000},
        PathsCase{"EmptyThumbDir",
                  [](PathsSettings& p, const test::TempDir&) {
                    // The types go as well, to show that the thumbnail directory is checked before
                    // them.
                    p.thumbDir.clear();
                    p.typeJpg = p.typeGif = false;
                  },
                  false, "You must fill in an thumbnail directory.", "ORV", MessageIcon::None,
                  1002},
        PathsCase{"EmptyThumbsFile",
                  [](PathsSettings& p, const test::TempDir&) {
                    // Same focus id as the row above but another text: this flag decides which of
                    // the two is asked for.
                    p.useThumbsFile = true;
                    p.thumbDir = "";
                  },
                  false, "You must select thumbnails file.", "ORV", MessageIcon::None, 1002},
        PathsCase{"MissingThumbsFile",
                  [](PathsSettings& p, const test::TempDir& d) {
                    p.useThumbsFile = true;
                    // The path is not empty but nothing was created there, so this reaches the
                    // existence check and not the one for an empty name.
                    p.thumbsFile = d.path() + "/none.txt";
                  },
                  false, "<dir>/none.txt\ndoesn't exist!", "ORV", MessageIcon::Error, 0},
        PathsCase{"NoTypeInDirectoryMode",
                  [](PathsSettings& p, const test::TempDir&) { p.typeJpg = p.typeGif = false; },
                  false, kTypeMessage, "Error", MessageIcon::Information, 0},
        // Checked also when the thumbnails file makes the types irrelevant.
        PathsCase{"NoTypeInFileMode",
                  [](PathsSettings& p, const test::TempDir& d) {
                    p.useThumbsFile = true;
                    // The directory's own path exists, which is enough to pass the existence check
                    // and reach the image types.
                    p.thumbsFile = d.path();
                    p.typeJpg = p.typeGif = false;
                  },
                  false, kTypeMessage, "Error", MessageIcon::Information, 0},
        PathsCase{"JpegAloneIsEnough",
                  [](PathsSettings& p, const test::TempDir&) {
                    p.typeJpg = p.typeGif = false;
                    p.typeJpeg = true;
                  },
                  true, "", "", MessageIcon::None, 0}),
    [](const testing::TestParamInfo<PathsCase>& info) { return info.param.name; });

// A passing validation also rewrites paths. One slash goes from the end, so "/web/" becomes "/web"
// and "/t//" becomes "/t/". A directory that is just "/" stays, since trimming would leave it
// empty, but a background image of "/" does become empty.
TEST(ValidatePaths, TrimsOneTrailingSlash) {
  struct Case {
    std::string outputDir, thumbDir, bgImage;
    std::string outputAfter, thumbAfter, bgAfter;
  };
  for (const Case& c :
       {Case{"/web/", "/t//", "images/bg.gif/", "/web", "/t/", "images/bg.gif"},
        Case{"/", "/", "/", "/", "/", ""}, Case{"/web", "/t", "bg.gif", "/web", "/t", "bg.gif"}}) {
    PathsSettings paths = GallerySettings().paths;
    paths.outputDir = c.outputDir;
    paths.thumbDir = c.thumbDir;
    paths.bgImageWebPath = c.bgImage;
    paths.thumbWebPath = "th/";
    paths.fullSizeWebPath = "full/";
    test::RecordingMessages messages;
    ASSERT_TRUE(ValidatePathsPage(paths, messages).ok);
    EXPECT_EQ(paths.outputDir, c.outputAfter);
    EXPECT_EQ(paths.thumbDir, c.thumbAfter);
    EXPECT_EQ(paths.bgImageWebPath, c.bgAfter);
    EXPECT_EQ(paths.thumbWebPath, "th/");  // other web paths are not trimmed
    EXPECT_EQ(paths.fullSizeWebPath, "full/");
  }
}

// Long paths must not be cut. The thumbnail path has 1 + 300 + 1 = 302 characters and loses only
// its closing slash, which gives 301.
TEST(ValidatePaths, PathsAreTakenWhole) {
  PathsSettings paths = GallerySettings().paths;
  paths.outputDir = "/" + std::string(400, 'o');
  paths.thumbDir = "/" + std::string(300, 't') + "/";
  test::RecordingMessages messages;
  ASSERT_TRUE(ValidatePathsPage(paths, messages).ok);
  EXPECT_EQ(paths.outputDir.size(), 401u);
  EXPECT_EQ(paths.thumbDir.size(), 301u);
}

// Repairs one fault at a time on the same settings. The recorder is shared by the calls, so index
// 0 and 1 are the messages of the first and second one.
TEST(ValidatePageSetup, MessagesInOrder) {
  PageSetupSettings setup = GallerySettings().pageSetup;
  test::RecordingMessages messages;
  // Already wrong during the first call, which must nevertheless complain about the file name
  // alone.
  setup.pageLinksAbove = false;
  ValidationResult r = ValidatePageSetupPage(setup, messages);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.focusControl, 1010);
  setup.startFileName = "photos";
  r = ValidatePageSetupPage(setup, messages);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.focusControl, 0);
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[0].text, "You must give the starting HTM file name.");
  EXPECT_EQ(messages.shown[0].caption, "ORV");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
  EXPECT_EQ(messages.shown[1].text,
            "You must check where you want the links to the\nother pages to be located, "
            "above/below the cells!");
  EXPECT_EQ(messages.shown[1].caption, "Error");
  EXPECT_EQ(messages.shown[1].icon, MessageIcon::Error);
  // One of the two link positions is enough, and a passing call adds no message.
  setup.pageLinksBelow = true;
  EXPECT_TRUE(ValidatePageSetupPage(setup, messages).ok);
  EXPECT_EQ(messages.shown.size(), 2u);
}

// Validation also parses the texts into counts. Both calls use the same struct, so the second
// shows what survives from the first: the empty row text leaves 3, and "2x" is read up to the
// first non-digit, giving 2.
TEST(ValidateImageLayout, SetsCountsFromNonEmptyTexts) {
  ImageLayoutSettings layout = GallerySettings().imageLayout;
  test::RecordingMessages messages;
  layout.imageRows = "3";
  layout.imageCols = "5";
  ASSERT_TRUE(ValidateImageLayoutPage(layout, messages).ok);
  EXPECT_EQ(layout.rowCount, 3);
  EXPECT_EQ(layout.colCount, 5);
  layout.imageRows.clear();
  layout.imageCols = "2x";
  ASSERT_TRUE(ValidateImageLayoutPage(layout, messages).ok);
  EXPECT_EQ(layout.rowCount, 3);  // an empty text keeps the count
  EXPECT_EQ(layout.colCount, 2);
  EXPECT_TRUE(messages.shown.empty());
}

// Rows are checked before columns, so "0" by "0" puts the focus on 1006. A text without a number,
// such as "x", is refused like a zero. Outside the gallery view a column count of 0 passes, while
// a row count of 0 is still refused.
TEST(ValidateImageLayout, RefusesAZeroCount) {
  struct Case {
    bool galleryView;
    std::string rows, cols;
    bool ok;
    int focus;  // the field that refused
  };
  for (const Case& c : {Case{true, "0", "4", false, 1006}, Case{true, "4", "0", false, 1007},
                        Case{true, "-2", "4", false, 1006}, Case{false, "4", "0", true, 0},
                        Case{false, "0", "4", false, 1006}, Case{true, "x", "1", false, 1006},
                        Case{true, "0", "0", false, 1006}}) {
    ImageLayoutSettings layout = GallerySettings().imageLayout;
    layout.galleryView = c.galleryView;
    layout.imageRows = c.rows;
    layout.imageCols = c.cols;
    test::RecordingMessages messages;
    const ValidationResult r = ValidateImageLayoutPage(layout, messages);
    EXPECT_EQ(r.ok, c.ok) << c.rows << "x" << c.cols;
    if (c.ok) {
      EXPECT_TRUE(messages.shown.empty());
      // Leaves before the focus check, so the focus value in the passing row is not compared.
      continue;
    }
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "The number of rows and columns must be at least 1.");
    EXPECT_EQ(messages.shown[0].caption, "Error");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(r.focusControl, c.focus);
  }
}

}  // namespace
}  // namespace orv
