/*
 * Pins the exact bytes of the sections around the image table: document head, body tag, snippet
 * files, header block, rule, page links and page heading. Four suites share one fixture, which
 * starts from default settings, lets the case change them, runs a section writer and returns the
 * page's bytes. The other tests build their pages directly, because they need a run state, return
 * values or several calls on one page. Where expected texts use bare line feeds, ToCrLf brings
 * them to the CR LF form in which a page gives its bytes.
 */
#include "core/generator/PageSections.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "core/platform/Strings.h"
#include "support/TempDir.h"

namespace orv {
namespace {

using Change = std::function<void(GallerySettings&, const test::TempDir&)>;

// change also receives the temporary folder, so that a case can create the file its settings point
// to, or name one that does not exist.
struct SectionCase {
  const char* name;
  Change change;
  std::string expected;
};

// GoogleTest uses this as the suffix of the test's name, so case names must be unique within a
// suite and hold just letters, digits and underscores.
std::string CaseName(const testing::TestParamInfo<SectionCase>& info) {
  return info.param.name;
}

class SectionTest : public testing::TestWithParam<SectionCase> {
 protected:
  // The bytes the writer puts on disk.
  std::string Write(const std::function<void(PageText&, GallerySettings&)>& writer) {
    // Fresh defaults for each case. The case's change must come before the writer runs, as the
    // writer reads the settings it leaves behind.
    GallerySettings settings;
    GetParam().change(settings, dir);
    PageText page;
    // Earlier page content, which must still stand in front of the result: a section appends and
    // never clears or overwrites the page.
    page += "[";
    writer(page, settings);
    return page.Bytes();
  }
  test::TempDir dir;
};

const char kHeadOpening[] =
    "<html><head><meta http-equiv=\"Content-Language\" content=\"en-us\">\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html;\ncharset=utf-8\">\n";

// An empty class of its own gives this writer its own suite. Cases are instantiated per fixture
// class, so tests sharing one class would all run with each other's cases.
class DocumentHeadTest : public SectionTest {};
TEST_P(DocumentHeadTest, Bytes) {
  // The result is dropped because this suite compares bytes alone; the case with a missing file
  // shows its effect in the page.
  EXPECT_EQ(Write([](PageText& p, GallerySettings& s) { (void)WriteDocumentHead(p, s); }),
            ToCrLf("[" + GetParam().expected));
}
// Without a title the title element is left out altogether, not written empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentHeadTest,
    testing::Values(SectionCase{"Plain", [](GallerySettings&, const test::TempDir&) {},
                                std::string(kHeadOpening) + "</head>\n"},
                    SectionCase{
                        "TitleAsTyped",
                        [](GallerySettings& s, const test::TempDir&) {
                          // The title goes into the page as typed, so & and < are not turned into
                          // character references.
                          s.pageSetup.pageTitle = "Cats & <Dogs>";
                        },
                        std::string(kHeadOpening) + "<title>Cats & <Dogs></title></head>\n"},
                    SectionCase{"HeadSectionFile",
                                [](GallerySettings& s, const test::TempDir& d) {
                                  s.pageSetup.pageTitle = "T";
                                  // The snippet's CR LF pairs become single line feeds when read,
                                  // and two line breaks are put before and after its text.
                                  s.linksScripts.headSectionFile =
                                      d.Write("head.txt", "<script>\r\nx();\r\n</script>");
                                },
                                std::string(kHeadOpening) +
                                    "<title>T</title>\n\n<script>\nx();\n</script>\n\n</head>\n"},
                    SectionCase{"MissingHeadSectionFile",
                                [](GallerySettings& s, const test::TempDir& d) {
                                  // A file that cannot be read leaves the same head as no file at
                                  // all, without the line breaks that would frame a snippet.
                                  s.linksScripts.headSectionFile = d / "none.txt";
                                },
                                std::string(kHeadOpening) + "</head>\n"}),
    CaseName);

class BodyTagTest : public SectionTest {};
TEST_P(BodyTagTest, Bytes) {
  EXPECT_EQ(Write([](PageText& p, GallerySettings& s) { WriteBodyTag(p, s); }),
            ToCrLf("[" + GetParam().expected));
}
// The blank after the tag name is written even when no attribute follows. A colour is set without
// its hash sign, which the writer adds.
INSTANTIATE_TEST_SUITE_P(
    Cases, BodyTagTest,
    testing::Values(SectionCase{"Plain", [](GallerySettings&, const test::TempDir&) {},
                                "<body >\n"},
                    SectionCase{"Both",
                                [](GallerySettings& s, const test::TempDir&) {
                                  s.paths.bgImageWebPath = "img/bg.gif";
                                  s.pageSetup.pageBgColour.SetText("FFEEDD");
                                },
                                "<body background= \"img/bg.gif\"bgcolor=\"#FFEEDD\">\n"},
                    SectionCase{"ColourOnly",
                                [](GallerySettings& s, const test::TempDir&) {
                                  // Black is a colour that has been set and must be written. What
                                  // leaves the attribute out is an empty colour text, not a value
                                  // of zero.
                                  s.pageSetup.pageBgColour.SetText("000000");
                                },
                                "<body bgcolor=\"#000000\">\n"}),
    CaseName);

TEST(SnippetFiles, ReadWholeWithLineBreaksAndNulDropped) {
  test::TempDir dir;
  // The length is explicit because the text holds a NUL. Ten bytes take in the literal's nine
  // characters and its closing NUL, so the file has one NUL in the middle and one at the end.
  const std::string path = dir.Write("s.txt", std::string_view("a\r\nb\nc\0d\r", 10));
  // Both NULs vanish, which joins "c" and "d". CR LF becomes a line feed, while the last carriage
  // return, with no line feed after it, stays.
  EXPECT_EQ(ReadSnippetFile(path), std::string("a\nb\ncd\r"));
  // Reading reports a missing file just as an empty string; a caller that has to tell the two
  // apart needs AppendSnippetFile, which returns the system error.
  EXPECT_EQ(ReadSnippetFile(dir / "none.txt"), "");
  PageText page;
  EXPECT_TRUE(AppendSnippetFile(page, path));
  // The page turns each line feed into CR LF, so the lone carriage return is followed by the first
  // of the two closing breaks.
  EXPECT_EQ(page.Bytes(), "\r\n\r\na\r\nb\r\ncd\r\r\n\r\n");
  EXPECT_EQ(AppendSnippetFile(page, dir / "none.txt").systemError(), ENOENT);
  // A directory is no snippet.
  EXPECT_EQ(AppendSnippetFile(page, dir.path()).systemError(), EISDIR);
  // Neither failure added anything, not even the framing line breaks, so a caller can go on with
  // the page after an error.
  EXPECT_EQ(page.Bytes(), "\r\n\r\na\r\nb\r\ncd\r\r\n\r\n");
  page.Clear();
  // An empty file counts as a success, and its frame of two breaks before and two after is still
  // written.
  EXPECT_TRUE(AppendSnippetFile(page, dir.Write("empty.txt", "")));
  EXPECT_EQ(page.Bytes(), "\r\n\r\n\r\n\r\n");
}

// Shared by the cases that leave font and extra text at their defaults, from the font tag to the
// end of the block.
const char kHeaderDefaultEnd[] =
    "<font face=\"Times New Roman\" size=\"6\" color=\"#000000\">\nHello</font>\n"
    "</td>\n</tr>\n</table>\n</center>\n</div>\n";

class HeaderBlockTest : public SectionTest {};
TEST_P(HeaderBlockTest, Bytes) {
  EXPECT_EQ(Write([](PageText& p, GallerySettings& s) {
              // Set after the case's own change, so a case cannot choose another header text: the
              // expected blocks all hold "Hello".
              s.pageSetup.headerText = "Hello";
              WriteHeaderBlock(p, s.pageSetup);
            }),
            ToCrLf("[" + GetParam().expected));
}
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderBlockTest,
    testing::Values(
        SectionCase{"Defaults", [](GallerySettings&, const test::TempDir&) {},
                    std::string("<div align=\"center\">\n<center>\n<table border=\"0\" width= "
                                "\"75%\" cellpadding=\"0\" cellspacing=\"0\"><tr>\n<td "
                                "width=\"100%\" valign=\"middle\" align=\"center\">\n") +
                        kHeaderDefaultEnd},
        SectionCase{"AllEmpty",
                    [](GallerySettings& s, const test::TempDir&) {
                      // An empty width removes its attribute, but an empty border, padding or
                      // spacing keeps the attribute with an empty value.
                      s.pageSetup.headerBorder = s.pageSetup.headerWidth = "";
                      s.pageSetup.headerPadding = s.pageSetup.headerSpacing = "";
                    },
                    std::string("<div align=\"center\">\n<center>\n<table border=\"\" "
                                "cellpadding=\"\" cellspacing=\"\"><tr>\n<td width=\"100%\" "
                                "valign=\"middle\" align=\"center\">\n") +
                        kHeaderDefaultEnd},
        SectionCase{"ColoursAndStyles",
                    [](GallerySettings& s, const test::TempDir&) {
                      PageSetupSettings& p = s.pageSetup;
                      p.headerBorder = "2";
                      p.headerPadding = "3";
                      p.headerSpacing = "4";
                      p.headerTableBgColour.SetText("FF0000");
                      p.headerBorderLight.SetText("FF0000");
                      p.headerBorderDark.SetText("00FF00");
                      p.headerCellBgColour.SetText("0000FF");
                      p.headerFontFace = "Arial";
                      p.headerFontSize = 3;
                      p.headerFontColour.SetText("112233");
                      p.headerFontBold = p.headerFontItalic = true;
                      p.headerFontUnderline = p.headerFontStrikeout = true;
                      // The extra text follows a br tag inside the same cell and takes the
                      // header's colour but not its face. Its line break goes through as a plain
                      // line break.
                      p.extraText = "line1\nline2";
                    },
                    "<div align=\"center\">\n<center>\n<table border=\"2\" width= \"75%\" "
                    "bgcolor= \"#FF0000\" bordercolorlight=\"FF0000\" "
                    "bordercolordark=\"00FF00\" cellpadding=\"3\" cellspacing=\"4\"><tr>\n<td "
                    "width=\"100%\" valign=\"middle\" align=\"center\" bgcolor= \"#0000FF\">\n"
                    "<font face=\"Arial\" size=\"3\" color=\"#112233\">\n"
                    "<b><i><u><strike>Hello</b></i></u></strike></font>\n"
                    "<br><font color=\"#112233\">line1\nline2</font>"
                    "</td>\n</tr>\n</table>\n</center>\n</div>\n"},
        SectionCase{"ExtraTextInHeaderFont",
                    [](GallerySettings& s, const test::TempDir&) {
                      s.pageSetup.headerWidth = "";
                      s.pageSetup.headerFontBold = s.pageSetup.headerFontUnderline = true;
                      s.pageSetup.extraText = "<i>more</i>";
                      // This switch adds the header's face to the extra text's font tag, though
                      // not its size or its bold and underline. Markup inside the extra text is
                      // passed on as typed.
                      s.pageSetup.extraTextUseHeaderFont = true;
                    },
                    "<div align=\"center\">\n<center>\n<table border=\"0\" cellpadding=\"0\" "
                    "cellspacing=\"0\"><tr>\n<td width=\"100%\" valign=\"middle\" "
                    "align=\"center\">\n<font face=\"Times New Roman\" size=\"6\" "
                    "color=\"#000000\">\n<b><u>Hello</b></u></font>\n<br><font face=\"Times New "
                    "Roman\" color=\"#000000\"><i>more</i></font></td>\n</tr>\n</table>\n"
                    "</center>\n</div>\n"}),
    CaseName);

class HorizontalRuleTest : public SectionTest {};
TEST_P(HorizontalRuleTest, Bytes) {
  EXPECT_EQ(Write([](PageText& p, GallerySettings& s) { WriteHorizontalRule(p, s.pageSetup); }),
            ToCrLf("[" + GetParam().expected));
}
INSTANTIATE_TEST_SUITE_P(
    Cases, HorizontalRuleTest,
    testing::Values(SectionCase{"Defaults", [](GallerySettings&, const test::TempDir&) {},
                                "<hr width = \"50%\" size = \"2\" noshade>\n"},
                    SectionCase{"ShadedAndEmpty",
                                [](GallerySettings& s, const test::TempDir&) {
                                  // The setting works in reverse of the attribute: true leaves
                                  // noshade out. Empty width and size drop their attributes as
                                  // well, so the bare tag remains.
                                  s.pageSetup.hrShade = true;
                                  s.pageSetup.hrWidth = s.pageSetup.hrSize = "";
                                },
                                "<hr>\n"},
                    SectionCase{"AllSet",
                                [](GallerySettings& s, const test::TempDir&) {
                                  // The width gets a percent sign appended. The size is copied
                                  // without a check that it is a number, as "x" shows.
                                  s.pageSetup.hrWidth = "80";
                                  s.pageSetup.hrSize = "x";
                                  s.pageSetup.hrColour.SetText("ABCDEF");
                                },
                                "<hr width = \"80%\" size = \"x\" noshade color = \"#ABCDEF\">\n"}),
    CaseName);

// pageIndex counts from zero while the shown numbers begin at startNumber, so the current page's
// number is their sum: start 1 and index 1 mark page 2. Frame view cases pass -1, as no page is
// current there.
struct PageLinksCase {
  const char* name;
  int pageCount, startNumber, pageIndex;
  bool frameView;
  std::string links;  // between the table start and end; "" when nothing at all is written
};

class PageLinksTest : public testing::TestWithParam<PageLinksCase> {};

TEST_P(PageLinksTest, Bytes) {
  const PageLinksCase& c = GetParam();
  RunState state;
  state.pageCount = c.pageCount;
  state.frameView = c.frameView;
  PageText page;
  WritePageLinks(page, state, "pg", c.startNumber, c.pageIndex);
  // A single page needs no links, so even the surrounding table is left out.
  if (c.links.empty()) {
    EXPECT_EQ(page.size(), 0u);
    return;
  }
  EXPECT_EQ(page.Bytes(),
            ToCrLf("<div align=\"center\">\n<center>\n<table border=\"0\">\n<tr>\n<td "
                   "width=\"100%\" valign=\"middle\" align=\"center\">\n" +
                   c.links + "</td>\n</tr>\n</table>\n</center>\n</div>\n"));
}

// Builds the links from one number to another, both included. A current number outside that range
// marks none of them, which lets a long list be put together from several calls.
std::string Links(int from, int to, int current, bool frame) {
  std::string links;
  for (int n = from; n <= to; ++n) {
    const std::string num = std::to_string(n);
    // Tested first because in frame view no link gets the asterisks; each one opens in the
    // contents frame instead.
    if (frame) {
      links += "<a href=\"pg" + num + ".htm\" target = \"contents\">Page " + num + "</a>";
    } else if (n == current) {
      links += "<a href=\"pg" + num + ".htm\">*Page " + num + "*</a>";
    } else {
      links += "<a href=\"pg" + num + ".htm\">Page " + num + "</a>";
    }
    links += "&nbsp;&nbsp;\n";
  }
  return links;
}

// StartFive has two pages numbered 5 and 6, with index 0 marking page 5. In TwentyPages index 19
// marks page 20, so the first two rows have no marked link. A br tag follows pages 9 and 17 and
// none follows the last row.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageLinksTest,
    testing::Values(PageLinksCase{"OnePage", 1, 1, 0, false, ""},
                    PageLinksCase{"OneFramePage", 1, 1, -1, true, ""},
                    PageLinksCase{"SecondOfThree", 3, 1, 1, false,
                                  "<a href=\"pg1.htm\">Page 1</a>&nbsp;&nbsp;\n"
                                  "<a href=\"pg2.htm\">*Page 2*</a>&nbsp;&nbsp;\n"
                                  "<a href=\"pg3.htm\">Page 3</a>&nbsp;&nbsp;\n"},
                    PageLinksCase{"StartFive", 2, 5, 0, false, Links(5, 6, 5, false)},
                    PageLinksCase{"FrameViewBanner", 3, 1, -1, true, Links(1, 3, 0, true)},
                    // Rows of 9, 8 and 3 links.
                    PageLinksCase{"TwentyPages", 20, 1, 19, false,
                                  Links(1, 9, 20, false) + "<br>" + Links(10, 17, 20, false) +
                                      "<br>" + Links(18, 20, 20, false)}),
    [](const testing::TestParamInfo<PageLinksCase>& info) { return info.param.name; });

TEST(PageHeading, LeavesOutEachEmptyColour) {
  struct Case {
    std::string light, dark, bg, attributes;
  };
  // Each colour is tried alone as well as together, because an empty one must take its whole
  // attribute with it and leave the spacing and padding attributes in place.
  const Case cases[] = {
      {"", "", "", "cellspacing=\"3\" cellpadding=\"4\""},
      {"111111", "222222", "333333",
       "bordercolorlight=\"#111111\" bordercolordark=\"#222222\"cellspacing=\"3\" "
       "cellpadding=\"4\" bgcolor=\"#333333\""},
      {"111111", "", "", "bordercolorlight=\"#111111\" cellspacing=\"3\" cellpadding=\"4\""},
      {"", "222222", "", "bordercolordark=\"#222222\"cellspacing=\"3\" cellpadding=\"4\""},
      {"", "", "333333", "cellspacing=\"3\" cellpadding=\"4\" bgcolor=\"#333333\""},
  };
  for (const Case& c : cases) {
    ImageLayoutSettings l;
    l.imageBorder = "1";
    l.cellWidth = "90";
    // Setting an empty text is how a case leaves this colour unset.
    l.imageBorderLight.SetText(c.light);
    l.imageBorderDark.SetText(c.dark);
    l.imageSpacing = "3";
    l.imagePadding = "4";
    l.imageTableBgColour.SetText(c.bg);
    PageText page;
    // The index counts from zero, so 4 is shown as "Page 5".
    WritePageHeading(page, l, 4);
    EXPECT_EQ(page.Bytes(),
              ToCrLf("<table border=\"1\" width=\"90\" " + c.attributes +
                     "><tr><td width=\"100%\" align=\"center\">Page 5\n</td>\n</tr>\n</table>"));
  }
}

}  // namespace
}  // namespace orv
