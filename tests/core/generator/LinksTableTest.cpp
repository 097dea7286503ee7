#include "core/generator/LinksTable.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/generator/PageSections.h"
#include "core/platform/Strings.h"
#include "support/TempDir.h"

namespace orv {
namespace {

const char kStart[] =
    "<br><div align=\"center\"> <center>\n<table border=\"0\" width = \"50%\" cellspacing = "
    "\"0\" cellpadding = \"0\">\n<tr>";
const char kEnd[] = "</tr>\n</table>\n</div><br>\n";

std::string Cell(const std::string& address, const std::string& text) {
  return "<td valign=\"middle\" align=\"center\">\n<a href= " + address + ">" + text +
         "</a>\n</td>\n";
}

std::string Table(std::string_view file, const GallerySettings& settings = GallerySettings()) {
  std::string page;
  AppendLinksTable(page, file, settings.linksScripts, settings.pageSetup.headerFontFace);
  return page;
}

TEST(LinksTable, PairsOfLines) {
  struct Case {
    std::string file, cells;
  };
  for (const Case& c : {
           Case{"", ""},
           Case{"Home\r\n../index.htm\r\n", Cell("../index.htm\n", "Home")},
           Case{"Home\n../index.htm", Cell("../index.htm", "Home")},
           // A text without its address is dropped.
           Case{"A\na.htm\nB\n", Cell("a.htm\n", "A")},
           // Empty lines between pairs are skipped; in the address place one is an address.
           Case{"\n\nA\na.htm\n\r\n\nB\n\nC\nc.htm\n",
                Cell("a.htm\n", "A") + Cell("\n", "B") + Cell("c.htm\n", "C")},
           // Long lines are taken whole.
           Case{std::string(3000, 't') + "\n" + std::string(2000, 'u') + "\nX\nx\n",
                Cell(std::string(2000, 'u') + "\n", std::string(3000, 't')) + Cell("x\n", "X")},
       }) {
    EXPECT_EQ(Table(c.file), kStart + c.cells + kEnd) << c.file.substr(0, 40);
  }
}

// Unquoted, a blank, tab, quote, angle bracket or backquote inside an address would cut the
// link: those are percent-encoded, and nothing else.
TEST(LinksTable, AddressBytesThatWouldCutTheLinkArePercentEncoded) {
  struct Case {
    std::string address, written;
  };
  for (const Case& c : {
           Case{"http://example.com/a b\n", "http://example.com/a%20b\n"},
           Case{"a\tb\"c<d>e`f", "a%09b%22c%3Cd%3Ee%60f"},
           // Every other byte stays: %, #, &, ', =, UTF-8 and stray bytes, a carriage return.
           Case{"p%20q#r&s='t'=caf\xC3\xA9\xE9\rz\n", "p%20q#r&s='t'=caf\xC3\xA9\xE9\rz\n"},
           // Blanks and tabs around the address end nothing, and a quoted address is quoted.
           Case{" \t../a b.htm \n", " \t../a%20b.htm \n"},
           Case{" \"../a b.htm\"\n", " \"../a b.htm\"\n"},
           Case{"\"../a\n", "%22../a\n"},
           Case{"   \n", "   \n"},
       }) {
    EXPECT_EQ(Table("Link\n" + c.address), kStart + Cell(c.written, "Link") + kEnd) << c.address;
  }
}

TEST(LinksTable, ColoursAndHeaderFont) {
  GallerySettings s;
  LinksScriptsSettings& l = s.linksScripts;
  l.linksBorder = "1";
  l.linksWidth = "";
  l.linksSpacing = "2";
  l.linksPadding = "3";
  l.linksBorderLight.SetText("111111");
  l.linksBorderDark.SetText("222222");
  l.linksTableBgColour.SetText("333333");
  l.linksCellBgColour.SetText("444444");
  l.linksUseHeaderFont = true;
  s.pageSetup.headerFontFace = "Verdana";
  EXPECT_EQ(Table("Home\nhome.htm\n", s),
            "<br><div align=\"center\"> <center>\n<table border=\"1\" width = \"%\" "
            "bordercolorlight =\"#111111\" bordercolordark =\"#222222\"bgcolor =\"#333333\" "
            "cellspacing = \"2\" cellpadding = \"3\">\n<tr><td valign=\"middle\" "
            "align=\"center\" bgcolor =\"#444444\">\n<a href= home.htm\n><font face = "
            "\"Verdana\"> Home</font></a>\n</td>\n" +
                std::string(kEnd));
}

TEST(LinksTable, MissingFileWritesNothing) {
  test::TempDir dir;
  GallerySettings settings;
  settings.linksScripts.linksFile = dir / "none.txt";
  PageText page;
  EXPECT_EQ(WriteLinksTable(page, settings).systemError(), ENOENT);
  EXPECT_EQ(page.Bytes(), "");
  settings.linksScripts.linksFile = dir.Write("links.txt", "A\r\na.htm\r\n");
  EXPECT_TRUE(WriteLinksTable(page, settings));
  EXPECT_EQ(page.Bytes(), ToCrLf(kStart + Cell("a.htm\n", "A") + kEnd));
}

}  // namespace
}  // namespace orv
