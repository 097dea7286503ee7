/*
 * Runs the whole gallery build against a temporary folder and checks the pages, the messages and
 * the returned result. The fixture prepares settings and folders, Thumbs creates the input images,
 * and Build calls CreatePages; Out, Cells and OutputFiles then look at what was written. Gallery
 * View gives numbered pages, while Frame View adds a banner and a frameset and narrows the pages
 * to one column. Other tests make files unreadable or unwritable and check how far the build goes
 * and what it reports. Settings, run state and recorded messages last for a whole test, so a test
 * that builds repeatedly has to reset what it compares.
 */
#include "core/generator/GalleryBuild.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "core/generator/PageFiles.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"

namespace orv {
namespace {

class GalleryBuildTest : public testing::Test {
 protected:
  // The output directory is given with a slash at its end, yet the paths in results and messages
  // are expected with a single slash before the file name. The web paths are relative to out/,
  // which is why they start with "..".
  GalleryBuildTest() {
    settings.paths.outputDir = dir.MakeDir("out") + "/";
    settings.paths.thumbDir = dir.MakeDir("thumbs");
    settings.paths.thumbPrefix = "tn_";
    settings.paths.thumbWebPath = "../thumbs";
    settings.paths.fullSizeWebPath = "../images";
    settings.pageSetup.startFileName = "photos";
  }
  // Writes empty files, as the build does not need real image data. The two-digit numbers make the
  // order by name equal the order by number up to 100 images. Files from an earlier call stay, so
  // a test that needs fewer images has to clear the folder first.
  void Thumbs(int n) {
    for (int i = 0; i < n; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "tn_%02d.jpg", i);
      dir.Write(std::string("thumbs/") + name, "");
    }
  }
  // CreatePages may change the settings it is given: in Frame View it writes a column count of one
  // back into them. A second Build in the same test starts from those changed values.
  BuildResult Build() { return CreatePages(settings, state, messages, desktop); }
  std::vector<std::string> OutputFiles() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir / "out")) {
      names.push_back(e.path().filename().string());
    }
    // A directory iterator has no defined order, so the names are sorted before they are compared.
    // Subdirectories are listed too, which the tests that block a page with a directory rely on.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Out(const std::string& name) { return test::TempDir::Read(dir / "out/" + name); }
  // How many image cells a page holds.
  int Cells(const std::string& name) {
    const std::string page = Out(name);
    int cells = 0;
    // Cells of links and headings have other widths or none, so this start of a tag counts images
    // alone. A Frame View page also has a table of width 120, which the "<td" in the pattern keeps
    // out.
    for (size_t at = page.find("<td width=\"120\""); at != std::string::npos;
         at = page.find("<td width=\"120\"", at + 1)) {
      ++cells;
    }
    return cells;
  }

  test::TempDir dir;
  GallerySettings settings;
  RunState state;
  // Keeps the messages in the order they were raised. A test that builds more than once and checks
  // them clears the list before each build.
  test::RecordingMessages messages;
  test::FakeDesktop desktop;
};

TEST_F(GalleryBuildTest, SpreadsImagesOverPages) {
  struct Case {
    int images;
    std::string rows, cols, startNumber;
    std::vector<std::string> files;
    std::vector<int> cells;
  };
  // With 4 rows and 4 columns a page takes 16 images, so the 17th opens a second page. An empty
  // start number counts as 1. Ten images at 2 by 2 from number 5 fill photos5 and photos6 with
  // four each and leave two for photos7.
  for (const Case& c :
       {Case{16, "4", "4", "1", {"photos1.htm"}, {16}},
        Case{17, "4", "4", "1", {"photos1.htm", "photos2.htm"}, {16, 1}},
        Case{3, "4", "4", "", {"photos1.htm"}, {3}},
        Case{10, "2", "2", "5", {"photos5.htm", "photos6.htm", "photos7.htm"}, {4, 4, 2}}}) {
    // Both folders are emptied for each case. Otherwise the second page of the 17-image case would
    // still be listed in the next one, and its 17 thumbnails would be counted among the 3.
    std::filesystem::remove_all(dir / "out");
    std::filesystem::remove_all(dir / "thumbs");
    dir.MakeDir("out");
    dir.MakeDir("thumbs");
    Thumbs(c.images);
    settings.imageLayout.imageRows = c.rows;
    settings.imageLayout.imageCols = c.cols;
    settings.pageSetup.startNumber = c.startNumber;
    messages.shown.clear();
    const BuildResult result = Build();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(OutputFiles(), c.files);
    for (size_t i = 0; i < c.files.size(); ++i)
      EXPECT_EQ(Cells(c.files[i]), c.cells[i]);
    EXPECT_EQ(result.pageCount, static_cast<int>(c.files.size()));
    EXPECT_EQ(result.imageCount, c.images);
    EXPECT_EQ(result.firstPagePath, dir / "out/" + c.files[0]);
    ASSERT_EQ(messages.shown.size(), 1u);
    // The wording does not change with the number, so a single page is also reported as "1 pages".
    EXPECT_EQ(messages.shown[0].text, std::to_string(c.files.size()) +
                                          " pages were created using " + std::to_string(c.images) +
                                          " images.");
    EXPECT_EQ(messages.shown[0].caption, "Information");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Report);
    EXPECT_TRUE(result.unreadFiles.empty());
  }
  EXPECT_TRUE(desktop.opened.empty());  // opening is the caller's business
}

TEST_F(GalleryBuildTest, GalleryPageBytes) {
  Thumbs(3);
  // One row of two columns splits the three images over two pages, which is the least that makes
  // page links appear.
  settings.imageLayout.imageRows = "1";
  settings.imageLayout.imageCols = "2";
  settings.pageSetup.pageTitle = "Cats";
  settings.pageSetup.pageLinksBelow = true;
  settings.pageSetup.hrAboveTopLinks = true;
  settings.pageSetup.hrAboveBottomLinks = true;
  settings.pageSetup.hrBelowBottomLinks = true;
  // The lone line feed at the end of this file comes out as a carriage return and line feed in the
  // page below.
  settings.linksScripts.bodySectionFile = dir.Write("body.txt", "<p>hi</p>\n");
  settings.linksScripts.linksFile = dir.Write("links.txt", "Home\r\n/index.htm\r\n");
  // This file does not exist. The build must still succeed, and the page must show no trace of it.
  settings.linksScripts.imagesHrefFile = dir / "missing.txt";
  ASSERT_TRUE(Build().ok());
  // The page being shown is marked with asterisks but is still a link. The same table is expected
  // above and below the images, because pageLinksBelow is set.
  const std::string links =
      "<div align=\"center\">\r\n<center>\r\n<table border=\"0\">\r\n<tr>\r\n<td "
      "width=\"100%\" valign=\"middle\" align=\"center\">\r\n<a href=\"photos1.htm\">*Page "
      "1*</a>&nbsp;&nbsp;\r\n<a href=\"photos2.htm\">Page 2</a>&nbsp;&nbsp;\r\n</td>\r\n"
      "</tr>\r\n</table>\r\n</center>\r\n</div>\r\n";
  const std::string rule = "<hr width = \"50%\" size = \"2\" noshade>\r\n";
  // The page is compared byte for byte, so a change to a blank or a line end in the output breaks
  // this test. With hrBelowTopLinks left unset, no rule follows the upper links.
  EXPECT_EQ(Out("photos1.htm"),
            "<html><head><meta http-equiv=\"Content-Language\" content=\"en-us\">\r\n<meta "
            "http-equiv=\"Content-Type\" content=\"text/html;\r\ncharset=utf-8\">\r\n"
            "<title>Cats</title></head>\r\n<body >\r\n\r\n\r\n<p>hi</p>\r\n\r\n\r\n"
            "<br><div align=\"center\"> <center>\r\n<table border=\"0\" width = \"50%\" "
            "cellspacing = \"0\" cellpadding = \"0\">\r\n<tr><td valign=\"middle\" "
            "align=\"center\">\r\n<a href= /index.htm\r\n>Home</a>\r\n</td>\r\n</tr>\r\n"
            "</table>\r\n</div><br>\r\n" +
                rule + links + "<br>\r\n" +
                "<div align=\"center\">\r\n<center>\r\n<table border=\"0\" cellspacing=\"0\" "
                "cellpadding=\"0\"><tr>\r\n\r\n<td width=\"120\" height=\"120\" "
                "valign=\"middle\" align=\"center\">\r\n<a href=\"../images/00.jpg\" "
                "target=\"_blank\">\r\n<img border=\"0\" src=\"../thumbs/tn_00.jpg\"></a>"
                "</td>\r\n\r\n<td width=\"120\" height=\"120\" valign=\"middle\" "
                "align=\"center\">\r\n<a href=\"../images/01.jpg\" target=\"_blank\">\r\n"
                "<img border=\"0\" src=\"../thumbs/tn_01.jpg\"></a></td>\r\n</tr>\r\n"
                "</table></center></div></body></html>" +
                rule + links + rule);
}

TEST_F(GalleryBuildTest, EveryPageHasItsHeadAndHeaderWithOrWithoutSnippetFiles) {
  Thumbs(3);
  settings.imageLayout.imageRows = "1";
  settings.imageLayout.imageCols = "2";
  settings.pageSetup.headerText = "Hi";
  ASSERT_TRUE(Build().ok());
  const std::string plain = Out("photos2.htm");
  EXPECT_EQ(plain.find("<html><head>"), 0u);
  const size_t header = plain.find("\r\nHi</font>");
  ASSERT_NE(header, std::string::npos);
  // The match at header starts with two line-end characters, so header + 3 lies just past the "H"
  // of "Hi". The search can therefore find only a second header, and there must be none.
  EXPECT_EQ(plain.find("Hi</font>", header + 3), std::string::npos);

  // The snippets go in at their places; every other byte stays.
  settings.linksScripts.headSectionFile = dir.Write("head.txt", "H");
  settings.linksScripts.bodySectionFile = dir.Write("body.txt", "B");
  ASSERT_TRUE(Build().ok());
  // The expected page is made from the plain one instead of being spelled out, which proves that
  // the snippets change nothing else. Each place is searched for right before its insert, so the
  // first insert cannot shift the second.
  std::string expected = plain;
  const std::string body = "<body >\r\n";
  expected.insert(expected.find(body) + body.size(), "\r\n\r\nB\r\n\r\n");
  expected.insert(expected.find("</head>"), "\r\n\r\nH\r\n\r\n");
  EXPECT_EQ(Out("photos2.htm"), expected);
}

TEST_F(GalleryBuildTest, FrameViewFiles) {
  Thumbs(10);
  settings.imageLayout.galleryView = false;
  settings.imageLayout.imageRows = "4";
  // Three columns would fit all ten images on one page of 4 by 3. Frame View forces a single
  // column, so a page takes four images and the run gives three pages with 4, 4 and 2.
  settings.imageLayout.imageCols = "3";
  settings.pageSetup.headerText = "Title";
  settings.linksScripts.bodySectionFile = dir.Write("body.txt", "BODY");
  settings.linksScripts.headSectionFile = dir.Write("head.txt", "HEAD");
  const BuildResult result = Build();
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(OutputFiles(), (std::vector<std::string>{"photos1.htm", "photos2.htm", "photos3.htm",
                                                     "photosB.htm", "photosF.htm"}));
  // The forced column count is written back to the caller's settings, both as text and as a
  // number.
  EXPECT_EQ(settings.imageLayout.imageCols, "1");
  EXPECT_EQ(settings.imageLayout.colCount, 1);
  EXPECT_EQ(Cells("photos1.htm"), 4);
  EXPECT_EQ(Cells("photos3.htm"), 2);
  // The frameset is the page to open first, since it loads the banner and the first numbered page
  // into its frames.
  EXPECT_EQ(result.firstPagePath, dir / "out/photosF.htm");
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"3 pages were created using 10 images."}));
  const std::string page3 = Out("photos3.htm");
  EXPECT_NE(page3.find("<body >\r\n\r\n\r\nBODY\r\n\r\n<table border=\"0\" width=\"120\""),
            std::string::npos);
  EXPECT_NE(page3.find("align=\"center\">Page 3\r\n</td>"), std::string::npos);
  EXPECT_NE(page3.find("<a href=\"../images/09.jpg\" target = \"main\" target=\"_blank\">"),
            std::string::npos);
  // In Frame View the header text goes into the banner and not into the numbered pages.
  EXPECT_EQ(page3.find("Title"), std::string::npos);
  const std::string banner = Out("photosB.htm");
  EXPECT_NE(banner.find("BODY"), std::string::npos);
  EXPECT_NE(banner.find("Title</font>"), std::string::npos);
  EXPECT_NE(banner.find("<a href=\"photos3.htm\" target = \"contents\">Page 3</a>"),
            std::string::npos);
  EXPECT_TRUE(banner.ends_with("</div>\r\n</table></center></div></body></html>"));
  const std::string frameset = Out("photosF.htm");
  // A frameset document has a head but no ordinary body, so it takes the head snippet and leaves
  // out the body snippet.
  EXPECT_NE(frameset.find("HEAD"), std::string::npos);
  EXPECT_EQ(frameset.find("BODY"), std::string::npos);
}

// A Frame View page holds the heading and a one-column table only: no header, links table,
// rules or page links, whatever the Gallery View settings say; the banner holds those instead.
TEST_F(GalleryBuildTest, FrameViewPageAndBannerBytes) {
  Thumbs(3);
  settings.imageLayout.galleryView = false;
  // Two images a page and a start number of 4 give photos4 and photos5. The second one holds just
  // the third image, "tn_02.jpg", which keeps the expected text short.
  settings.imageLayout.imageRows = "2";
  settings.pageSetup.startNumber = "4";
  settings.pageSetup.headerText = "Hi";
  settings.pageSetup.hrAboveTopLinks = settings.pageSetup.hrBelowTopLinks = true;
  settings.pageSetup.pageLinksBelow = settings.pageSetup.hrAboveBottomLinks = true;
  // With this off, the image links carry the "main" target alone and no "_blank".
  settings.pageSetup.openImageInNewWindow = false;
  settings.linksScripts.linksFile = dir.Write("links.txt", "Home\r\n/\r\n");
  ASSERT_TRUE(Build().ok());
  const std::string head =
      "<html><head><meta http-equiv=\"Content-Language\" content=\"en-us\">\r\n<meta "
      "http-equiv=\"Content-Type\" content=\"text/html;\r\ncharset=utf-8\">\r\n</head>\r\n"
      "<body >\r\n";
  const std::string cell =
      "\r\n<td width=\"120\" height=\"120\" valign=\"middle\" align=\"center\">\r\n"
      "<a href=\"../images/02.jpg\" target = \"main\">\r\n"
      "<img border=\"0\" src=\"../thumbs/tn_02.jpg\"></a></td>\r\n";
  // The heading counts the pages of the run from 1, whatever the file number.
  EXPECT_EQ(Out("photos5.htm"),
            head +
                "<table border=\"0\" width=\"120\" "
                "cellspacing=\"0\" cellpadding=\"0\"><tr><td width=\"100%\" "
                "align=\"center\">Page 2\r\n</td>\r\n</tr>\r\n</table>"
                "<div>\r\n<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr>\r\n" +
                cell + "</tr>\r\n</table></center></div></body></html>");
  // The banner labels its links with the file numbers, so photos5.htm is "Page 5" here while its
  // own heading says "Page 2". No link is marked as current, because the banner stays in place
  // while the pages change.
  EXPECT_EQ(Out("photosB.htm"),
            head +
                "<div align=\"center\">\r\n<center>\r\n<table border=\"0\" width= \"75%\" "
                "cellpadding=\"0\" cellspacing=\"0\"><tr>\r\n<td width=\"100%\" valign=\"middle\" "
                "align=\"center\">\r\n<font face=\"Times New Roman\" size=\"6\" "
                "color=\"#000000\">\r\nHi</font>\r\n</td>\r\n</tr>\r\n</table>\r\n</center>\r\n"
                "</div>\r\n<br><div align=\"center\"> <center>\r\n<table border=\"0\" width = "
                "\"50%\" cellspacing = \"0\" cellpadding = \"0\">\r\n<tr><td valign=\"middle\" "
                "align=\"center\">\r\n<a href= /\r\n>Home</a>\r\n</td>\r\n</tr>\r\n</table>\r\n"
                "</div><br>\r\n<div align=\"center\">\r\n<center>\r\n<table border=\"0\">\r\n"
                "<tr>\r\n<td width=\"100%\" valign=\"middle\" align=\"center\">\r\n"
                "<a href=\"photos4.htm\" target = \"contents\">Page 4</a>&nbsp;&nbsp;\r\n"
                "<a href=\"photos5.htm\" target = \"contents\">Page 5</a>&nbsp;&nbsp;\r\n"
                "</td>\r\n</tr>\r\n</table>\r\n</center>\r\n</div>\r\n"
                "</table></center></div></body></html>");
}

TEST_F(GalleryBuildTest, FramesetBytes) {
  struct Case {
    bool bannerFullLength, bannerResizable, contentsResizable;
    std::string frames;
  };
  // Both frame strings stop inside the tag, so that a case can finish it with ">" for a resizable
  // frame or "noresize>" for a fixed one.
  const std::string banner =
      "<frameset rows=\"180,*\">\r\n<frame name=\"banner\" target=\"contents\" "
      "src=\"photosB.htm\" ";
  const std::string contents =
      "<frameset cols=\"150,*\">\r\n<frame name=\"contents\" target=\"main\" src=\"photos3.htm\" ";
  Thumbs(1);
  settings.imageLayout.galleryView = false;
  settings.pageSetup.startNumber = "3";
  // The order of the two parts decides the layout. With bannerFullLength the rows come first and
  // the banner spans the whole width; without it the columns come first, and the banner sits
  // beside the contents frame.
  for (const Case& c :
       {Case{true, true, true, banner + ">\r\n" + contents + ">\r\n"},
        Case{false, false, true, contents + ">\r\n" + banner + "noresize>\r\n"},
        Case{true, false, false, banner + "noresize>\r\n" + contents + "noresize>\r\n"}}) {
    settings.imageLayout.bannerFullLength = c.bannerFullLength;
    settings.imageLayout.bannerResizable = c.bannerResizable;
    settings.imageLayout.contentsResizable = c.contentsResizable;
    ASSERT_TRUE(Build().ok());
    EXPECT_EQ(Out("photosF.htm"),
              "<html><head><meta http-equiv=\"Content-Language\" content=\"en-us\">\r\n<meta "
              "http-equiv=\"Content-Type\" content=\"text/html;\r\ncharset=utf-8\">\r\n"
              "</head>\r\n" +
                  c.frames +
                  "<frame name=\"main\" src=\"\">\r\n</frameset>\r\n<noframes>\r\n<body>\r\n"
                  "<p>This page uses frames, but your browser doesn't support them.</p>\r\n"
                  "</body>\r\n</noframes>\r\n</frameset>\r\n</html>");
  }
  // One page: the banner holds no page links.
  EXPECT_EQ(Out("photosB.htm"),
            "<html><head><meta http-equiv=\"Content-Language\" content=\"en-us\">\r\n<meta "
            "http-equiv=\"Content-Type\" content=\"text/html;\r\ncharset=utf-8\">\r\n"
            "</head>\r\n<body >\r\n</table></center></div></body></html>");
}

TEST_F(GalleryBuildTest, StopsAtAPageThatCannotBeOpened) {
  // Enough pages for several writers taking several turns each: whichever turn holds the page
  // that fails, no page after it may be touched.
  for (const int failing : {3, 29}) {
    SCOPED_TRACE(failing);
    std::filesystem::remove_all(dir / "out");
    dir.MakeDir("out");
    messages.shown.clear();
    Thumbs(40);
    settings.imageLayout.imageRows = "1";
    settings.imageLayout.imageCols = "1";
    const std::string failed = "photos" + std::to_string(failing) + ".htm";
    // This page lies six places after the failing one, at 9 or 35, and so within the 40 pages of
    // the run. A build that did not stop would overwrite its text.
    const std::string older = "photos" + std::to_string(failing + 6) + ".htm";
    // A directory with the page's name makes opening it for writing fail, even for root, whom file
    // permissions would not stop.
    dir.MakeDir("out/" + failed);
    dir.Write("out/" + older, "an older page");
    const BuildResult result = Build();
    EXPECT_EQ(result.outcome, BuildResult::Outcome::WriteFailed);
    // No path is returned although earlier pages were written, so a caller has nothing to open
    // after a failed build.
    EXPECT_EQ(result.firstPagePath, "");
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"Error opening " + dir / "out/" + failed + ".\n" +
                                        dir / "out/" + failed + ": Is a directory"}));
    EXPECT_EQ(messages.shown[0].caption, "ORV");
    std::vector<std::string> expected;
    // The pages before the failing one must be there and complete to their closing tags, even when
    // several writers work at once. Checking that they exist would not notice a page cut short.
    for (int page = 1; page < failing; ++page) {
      const std::string name = "photos" + std::to_string(page) + ".htm";
      expected.push_back(name);
      EXPECT_TRUE(Out(name).ends_with("</table></center></div></body></html>")) << name;
    }
    expected.push_back(failed);
    expected.push_back(older);
    // Sorting by text puts "photos10.htm" before "photos2.htm", so the list built by number has to
    // be sorted like OutputFiles.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(OutputFiles(), expected);
    EXPECT_EQ(Out(older), "an older page");
  }
}

TEST_F(GalleryBuildTest, EveryPageHoldsItsOwnImagesAndNothingOfAnOlderPage) {
  Thumbs(61);
  settings.imageLayout.imageRows = "1";
  settings.imageLayout.imageCols = "2";
  std::string older;
  // The older file is made far longer than a new page. If it were overwritten without being
  // truncated, its tail would remain and the check for the closing tags would fail.
  while (older.size() < 100000)
    older += "an older page ";
  dir.Write("out/photos7.htm", older);
  ASSERT_TRUE(Build().ok());
  ASSERT_EQ(OutputFiles().size(), 31u);
  for (int page = 1; page <= 31; ++page) {
    const std::string text = Out("photos" + std::to_string(page) + ".htm");
    std::vector<std::string> shown;
    // The links to the full-size images drop the "tn_" prefix, so an image gives one match. Five
    // characters, such as "tn_07", are enough to tell the images apart.
    for (size_t at = text.find("tn_"); at != std::string::npos; at = text.find("tn_", at + 1))
      shown.push_back(text.substr(at, 5));
    std::vector<std::string> expected;
    // Page 4 should show images 6 and 7. Page 31 starts at image 60, and the limit of 61 leaves it
    // with that one.
    for (int image = 2 * (page - 1); image < std::min(61, 2 * page); ++image) {
      char name[16];
      std::snprintf(name, sizeof name, "tn_%02d", image);
      expected.push_back(name);
    }
    EXPECT_EQ(shown, expected) << page;
    EXPECT_TRUE(text.ends_with("</table></center></div></body></html>")) << page;
  }
  EXPECT_EQ(Out("photos7.htm").find("older"), std::string::npos);
}

TEST_F(GalleryBuildTest, AFullDiskIsAFailure) {
  // This Linux device accepts being opened but fails writes with "No space left on device";
  // systems without it skip the test.
  if (access("/dev/full", W_OK) != 0)
    GTEST_SKIP() << "no /dev/full";
  Thumbs(3);
  // The link lets the page open normally, so the failure comes from writing. That is why the
  // message expected below says "Error writing" and not "Error opening".
  std::filesystem::create_symlink("/dev/full", dir / "out/photos1.htm");
  const BuildResult result = Build();
  EXPECT_EQ(result.outcome, BuildResult::Outcome::WriteFailed);
  EXPECT_EQ(messages.Texts(),
            (std::vector<std::string>{"Error writing " + dir / "out/photos1.htm.\n" +
                                      dir / "out/photos1.htm: No space left on device"}));
}

TEST_F(GalleryBuildTest, BannerThatCannotBeOpenedIsSkipped) {
  Thumbs(2);
  settings.imageLayout.galleryView = false;
  dir.MakeDir("out/photosB.htm");
  const BuildResult result = Build();
  // Unlike a numbered page, a banner that cannot be opened does not end the build: the error is
  // shown first, the frameset is still written, and the usual summary follows.
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(messages.Texts(),
            (std::vector<std::string>{"Error opening " + dir / "out/photosB.htm.\n" +
                                          dir / "out/photosB.htm: Is a directory",
                                      "1 pages were created using 2 images."}));
  EXPECT_FALSE(Out("photosF.htm").empty());
}

TEST_F(GalleryBuildTest, FailuresNameTheirTab) {
  struct Case {
    std::function<void(GallerySettings&)> change;
    BuildResult::Outcome outcome;
    int tab, focus;
    bool select;
  };
  using O = BuildResult::Outcome;
  Thumbs(1);
  // Failed validation points to the tab and control of the bad setting. A scan that fails or finds
  // no matching image points nowhere, which is tab -1 and control 0. An unreadable thumbnails file
  // points to its own field and asks for the text there to be selected.
  for (const Case& c : {
           Case{[](GallerySettings& s) { s.paths.outputDir.clear(); }, O::ValidationFailed, 0, 1000,
                false},
           Case{[](GallerySettings& s) { s.pageSetup.startFileName.clear(); }, O::ValidationFailed,
                1, 1010, false},
           Case{[](GallerySettings& s) { s.imageLayout.imageRows = "0"; }, O::ValidationFailed, 2,
                1006, false},
           Case{[](GallerySettings& s) { s.paths.thumbDir += "/none"; }, O::ImageListFailed, -1, 0,
                false},
           Case{[](GallerySettings& s) { s.paths.thumbPrefix = "zz"; }, O::ImageListFailed, -1, 0,
                false},
           Case{[](GallerySettings& s) {
                  s.paths.useThumbsFile = true;
                  s.paths.thumbsFile = s.paths.thumbDir;  // a directory is no thumbnails file
                },
                O::ImageListFailed, 0, 1002, true},
       }) {
    // Each case spoils the settings in its own way, so a copy is restored at the end of the round;
    // otherwise the faults would pile up and an earlier one would hide the next.
    GallerySettings saved = settings;
    c.change(settings);
    messages.shown.clear();
    const BuildResult result = Build();
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.failedTab, c.tab);
    EXPECT_EQ(result.focusControl, c.focus);
    EXPECT_EQ(result.selectFocusText, c.select);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
    // These failures come before any page is opened, so the output folder stays empty.
    EXPECT_TRUE(OutputFiles().empty());
    settings = saved;
  }
}

// Every snippet and links file that could not be read is in the build's report once, with its
// reason, however many pages (on however many threads) missed it; the pages are written
// without it and the build succeeds.
TEST_F(GalleryBuildTest, TheReportNamesEachFileItCouldNotRead) {
  Thumbs(9);
  settings.imageLayout.imageRows = "1";
  settings.imageLayout.imageCols = "1";
  dir.MakeDir("folder");
  for (const bool galleryView : {true, false}) {
    SCOPED_TRACE(galleryView ? "Gallery View" : "Frame View");
    settings.imageLayout.galleryView = galleryView;
    settings.linksScripts.headSectionFile = dir / "head.txt";
    // A directory stands in for the body file to get a reason other than a missing file. It is
    // entry 1 in the expected list, which the test for k == 1 below picks out.
    settings.linksScripts.bodySectionFile = dir / "folder";
    settings.linksScripts.imagesHrefFile = dir / "href.txt";
    settings.linksScripts.linksFile = dir / "links.txt";
    const BuildResult result = Build();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.pageCount, 9);
    const std::string missing = "No such file or directory";
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"headSectionFile", dir / "head.txt"},
        {"bodySectionFile", dir / "folder"},
        {"imagesHrefFile", dir / "href.txt"},
        {"linksFile", dir / "links.txt"}};
    // The entries are compared by position, so the report has to keep the order head, body, image
    // links, links file, whichever page met the problem first.
    ASSERT_EQ(result.unreadFiles.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
      EXPECT_EQ(result.unreadFiles[k].setting, expected[k].first);
      EXPECT_EQ(result.unreadFiles[k].path, expected[k].second);
      EXPECT_EQ(result.unreadFiles[k].reason, k == 1 ? "Is a directory" : missing);
    }
    for (const char* name : {"head.txt", "href.txt", "links.txt"})
      dir.Write(name, "A\r\na.htm\r\n");
    std::filesystem::remove(dir / "folder");
    // An empty file counts as read. It adds nothing to the page, but it must not be reported.
    dir.Write("folder", "");
    EXPECT_TRUE(Build().unreadFiles.empty());
    // Puts the directory back and removes the written files, so that the Frame View round starts
    // with the same four unreadable paths.
    std::filesystem::remove(dir / "folder");
    dir.MakeDir("folder");
    for (const char* name : {"head.txt", "href.txt", "links.txt"})
      std::filesystem::remove(dir / name);
  }
}

TEST_F(GalleryBuildTest, ThumbnailsFile) {
  Thumbs(1);
  settings.paths.useThumbsFile = true;
  // After its first line the list gives the thumbnail folder and then the names, with an alt line
  // belonging to the name above it. The blank line at the end is not an image, so two are counted.
  settings.paths.thumbsFile =
      dir.Write("list.txt", "#Thumbnails file for ORV\r\n" + dir / "thumbs" +
                                "\r\nzz_b #2.jpg\r\nalt=\"B\"\r\ntn_a.gif\r\n\r\n");
  settings.paths.typeJpg = false;  // the file's names are not filtered
  settings.paths.typeGif = false;
  settings.paths.typeJpeg = true;
  const BuildResult result = Build();
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.imageCount, 2);
  const std::string page = Out("photos1.htm");
  // The full-size name loses as many characters as the prefix has, whatever they are: "zz_b
  // #2.jpg" gives "b #2.jpg" although the prefix is "tn_". The "#" is written as %23, since a
  // browser would take it for the start of a fragment.
  EXPECT_NE(page.find("<a href=\"../images/b %232.jpg\" target=\"_blank\">\r\n<img border=\"0\" "
                      "src=\"../thumbs/zz_b %232.jpg\" alt=\"B\"></a></td>\r\n\r\n<td"),
            std::string::npos);
  EXPECT_NE(page.find("src=\"../thumbs/tn_a.gif\" ></a></td>\r\n</tr>\r\n"), std::string::npos);
}

TEST_F(GalleryBuildTest, ThumbnailsFileWithoutEntriesStops) {
  settings.paths.useThumbsFile = true;
  // This file is well formed and names a folder but lists no image. It gets its own message, which
  // includes the path of the file.
  settings.paths.thumbsFile =
      dir.Write("list.txt", "#Thumbnails file for ORV\r\n" + dir / "thumbs" + "\r\n");
  const BuildResult result = Build();
  EXPECT_EQ(result.outcome, BuildResult::Outcome::ImageListFailed);
  EXPECT_EQ(result.failedTab, 0);
  EXPECT_EQ(result.focusControl, 1002);
  EXPECT_EQ(messages.Texts(),
            (std::vector<std::string>{"No images are listed in " + settings.paths.thumbsFile}));
  EXPECT_TRUE(OutputFiles().empty());
}

TEST(PagePaths, JoinTheOutputDirectoryWithOneSlash) {
  GallerySettings settings;
  settings.pageSetup.startFileName = "photos";
  // Without a slash at the end of the directory, one is added before the file name.
  settings.paths.outputDir = "/srv/web";
  EXPECT_EQ(NumberedPagePath(settings, 5), "/srv/web/photos5.htm");
  EXPECT_EQ(FramesetPath(settings), "/srv/web/photosF.htm");
  settings.paths.outputDir = "/";  // the root keeps its one slash after validation
  EXPECT_EQ(NumberedPagePath(settings, 1), "/photos1.htm");
}

}  // namespace
}  // namespace orv
