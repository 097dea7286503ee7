/*
 * Compares the thumbnail table byte for byte and follows the position in the image list from one
 * page to the next. Each call to WriteImageTable writes one page's rows and moves the RunState
 * forward, so consecutive pages must share the same state object. Expected texts use bare line
 * feeds and go through ToCrLf, because the page hands out its bytes with CR LF. The table is left
 * open: no expected text here holds its closing tag.
 */
#include <gtest/gtest.h>

#include "core/generator/PageSections.h"
#include "core/platform/Strings.h"

namespace orv {
namespace {

// Entry i gets the name tn_i.jpg, matching addresses and the description "di". With default
// settings that description leaves no trace in the expected cells.
ImageEntries Images(int n) {
  ImageEntries images;
  for (int i = 0; i < n; ++i) {
    const std::string s = std::to_string(i);
    images.push_back({"tn_" + s + ".jpg", "t/tn_" + s + ".jpg", "f/" + s + ".jpg", "d" + s});
  }
  return images;
}

// A default cell (open in a new window, no colours) for image i.
std::string Cell(int i) {
  const std::string s = std::to_string(i);
  return "\n<td width=\"120\" height=\"120\" valign=\"middle\" align=\"center\">\n"
         "<a href=\"f/" +
         s + ".jpg\" target=\"_blank\">\n<img border=\"0\" src=\"t/tn_" + s + ".jpg\"></a></td>\n";
}

// Ends without a line break because the first row tag follows directly. With an empty list this is
// the whole output.
const char kGalleryStart[] =
    "<div align=\"center\">\n<center>\n<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\">";

struct Layout {
  int rows, cols;
};

TEST(ImageTable, RowsAndCursorAcrossPages) {
  struct Case {
    int images, rows, cols;
    std::vector<std::vector<std::vector<int>>> pages;  // page -> row -> image indices
  };
  for (const Case& c : {
           // Six images at 2 by 3 fill one page exactly and must not call for an empty second one.
           // Three images at 4 by 4 give one short row, with no padding cells and no empty rows.
           // Seventeen at 4 by 4 put sixteen on the first page and leave image 16 alone on the
           // second.
           Case{5, 3, 3, {{{0, 1, 2}, {3, 4}}}},
           Case{6, 2, 3, {{{0, 1, 2}, {3, 4, 5}}}},
           Case{3, 4, 4, {{{0, 1, 2}}}},
           Case{17, 4, 4, {{{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}, {12, 13, 14, 15}}, {{16}}}},
           Case{7, 2, 2, {{{0, 1}, {2, 3}}, {{4, 5}, {6}}}},
       }) {
    GallerySettings settings;
    settings.imageLayout.rowCount = c.rows;
    settings.imageLayout.colCount = c.cols;
    const ImageEntries images = Images(c.images);
    RunState state;
    for (size_t p = 0; p < c.pages.size(); ++p) {
      // Checked before each page, so a run that reports its end too early fails here and not just
      // in the byte comparison.
      ASSERT_FALSE(state.allImagesPlaced);
      PageText page;
      WriteImageTable(page, state, settings, images, "");
      std::string expected = kGalleryStart;
      for (const auto& row : c.pages[p]) {
        expected += "<tr>\n";
        for (int i : row)
          expected += Cell(i);
        expected += "</tr>\n";
      }
      EXPECT_EQ(page.Bytes(), ToCrLf(expected)) << c.images << " images, page " << p;
    }
    EXPECT_TRUE(state.allImagesPlaced);
    EXPECT_EQ(state.imageCursor, c.images);
  }
}

// change adjusts both the settings and the run state, since frame view belongs to the state. href
// is extra text for the link tag.
struct TableCase {
  const char* name;
  std::function<void(GallerySettings&, RunState&)> change;
  std::string href;
  std::string expected;
};

class ImageTableBytesTest : public testing::TestWithParam<TableCase> {};

TEST_P(ImageTableBytesTest, Bytes) {
  GallerySettings settings;
  settings.imageLayout.rowCount = 1;
  settings.imageLayout.colCount = 1;
  RunState state;
  GetParam().change(settings, state);
  // The thumbnail address is given already encoded and must come out unchanged, while the raw name
  // with & and quotes needs character references once it is shown as a description.
  ImageEntries images = {{"tn_a&\"b\".jpg", "t/tn_a&%22b%22.jpg", "f/a.jpg", ""}};
  PageText page;
  WriteImageTable(page, state, settings, images, GetParam().href);
  EXPECT_EQ(page.Bytes(), ToCrLf(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageTableBytesTest,
    testing::Values(
        TableCase{"AllColours",
                  [](GallerySettings& s, RunState&) {
                    ImageLayoutSettings& l = s.imageLayout;
                    l.imageBorder = "1";
                    l.imageSpacing = "2";
                    l.imagePadding = "3";
                    l.imageTableBgColour.SetText("AAAAAA");
                    l.imageBorderLight.SetText("BBBBBB");
                    l.imageBorderDark.SetText("CCCCCC");
                    l.imageCellBgColour.SetText("DDDDDD");
                    // With this off the link carries no target attribute at all.
                    s.pageSetup.openImageInNewWindow = false;
                  },
                  "",
                  "<div align=\"center\">\n<center>\n<table border=\"1\" "
                  "bgcolor=\"#AAAAAA\"bordercolorlight=\"#BBBBBB\" "
                  "bordercolordark=\"#CCCCCC\"\ncellspacing=\"2\" cellpadding=\"3\"><tr>\n"
                  "\n<td width=\"120\" height=\"120\" valign=\"middle\" "
                  "align=\"center\"bgcolor=\"#DDDDDD\">\n<a href=\"f/a.jpg\">\n"
                  "<img border=\"0\" src=\"t/tn_a&%22b%22.jpg\"></a></td>\n</tr>\n"},
        // Frame View: both targets, the href text between blanks, the description after one.
        TableCase{"FrameViewThumbsFile",
                  [](GallerySettings& s, RunState& state) {
                    // Frame view also changes the opening: a plain div replaces the centred one
                    // and the center tag disappears.
                    state.frameView = true;
                    s.paths.useThumbsFile = true;
                    s.imageLayout.useFilenameAsDescription = true;
                  },
                  "onclick=\"x()\"\n",
                  "<div>\n<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr>\n"
                  "\n<td width=\"120\" height=\"120\" valign=\"middle\" align=\"center\">\n"
                  "<a href=\"f/a.jpg\" target = \"main\" onclick=\"x()\"\n  "
                  "target=\"_blank\">\n<img border=\"0\" src=\"t/tn_a&%22b%22.jpg\" ></a>"
                  "<p>tn_a&amp;&quot;b&quot;.jpg</p></td>\n</tr>\n"}),
    [](const testing::TestParamInfo<TableCase>& info) { return info.param.name; });

// With no images the opening is still written and the state is marked as finished, so a loop that
// waits for that flag ends after a single page.
TEST(ImageTable, EmptyListWritesNoRow) {
  GallerySettings settings;
  RunState state;
  PageText page;
  WriteImageTable(page, state, settings, {}, "");
  EXPECT_EQ(page.Bytes(), ToCrLf(kGalleryStart));
  EXPECT_TRUE(state.allImagesPlaced);
}

}  // namespace
}  // namespace orv
