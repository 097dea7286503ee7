/*
 * Runs the album command on small photo folders in a temporary directory and checks its exit code,
 * its messages and the files it leaves. The fixture gives each test two photos, one of them in a
 * subfolder, while the last test builds photos with captions and dates of their own. Some tests
 * run the command repeatedly on one output folder, where each run is compared with what the one
 * before left, so the order of the runs matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include <vector>

#include "cli/CliRun.h"
#include "support/ExifBuilder.h"
#include "support/PhotoFixtures.h"
#include "support/TempDir.h"

namespace orv {
namespace {

using test::RunCliCaptured;

// dir must be declared before photos and out, which are initialised from it. The output folder is
// only named here; making it is the command's work.
class AlbumCommandTest : public ::testing::Test {
 protected:
  AlbumCommandTest() : photos(dir.MakeDir("photos")), out(dir / "site") {
    std::filesystem::create_directories(photos + "/sub");
    test::WritePhoto(photos + "/a.jpg", {200, 150});
    test::WritePhoto(photos + "/sub/b.jpg", {150, 200});
  }
  test::TempDir dir;
  std::string photos;
  std::string out;
};

TEST_F(AlbumCommandTest, MakesTheSiteThenSaysNothingChangedThenNamesWhatItRemoved) {
  test::CliRun run = RunCliCaptured({"album", photos, out, "--title", "Trip", "--jobs", "2"});
  EXPECT_EQ(run.code, 0) << run.err;
  // The two pages are the top index and the one for sub.
  EXPECT_EQ(run.out,
            "2 photos made, 2 pages written, 0 files removed.\n"
            "2 photos published, 0 failed.\n");
  EXPECT_EQ(run.err, "");
  EXPECT_NE(test::TempDir::Read(out + "/index.html").find("<title>Trip</title>"),
            std::string::npos);

  // Leaves out --jobs, yet nothing counts as changed: the number of jobs is no part of what the
  // output depends on.
  run = RunCliCaptured({"album", photos, out, "--title", "Trip"});
  EXPECT_EQ(run.out,
            "Nothing changed: every image and page is up to date.\n"
            "2 photos published, 0 failed.\n");

  std::filesystem::remove_all(photos + "/sub");
  run = RunCliCaptured({"album", photos, out, "--title", "Trip"});
  EXPECT_EQ(run.code, 0) << run.err;
  // Six files go: the four images of b, the page of sub and the folder itself. The images of a are
  // kept, so no photo is made, and the one page written is the top index, the only page left.
  EXPECT_EQ(run.out,
            "removed images/b.t.jpg\nremoved images/b.t2.jpg\nremoved images/b.w.jpg\n"
            "removed images/b.w2.jpg\nremoved sub/index.html\nremoved sub/\n"
            "0 photos made, 1 pages written, 6 files removed.\n"
            "1 photos published, 0 failed.\n");
}

TEST_F(AlbumCommandTest, BuildWithTheAlbumViewDoesTheSame) {
  // The same job through the general build command, with the folders given as settings, so the
  // counts must equal those of the first run above.
  const test::CliRun run =
      RunCliCaptured({"build", "--set", "albumView=1", "--set", "photosDir=" + photos, "--set",
                      "outputDir=" + out, "--set", "albumOrder=name"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out,
            "2 photos made, 2 pages written, 0 files removed.\n"
            "2 photos published, 0 failed.\n");
  EXPECT_TRUE(std::filesystem::exists(out + "/sub/index.html"));
}

TEST_F(AlbumCommandTest, BadPhotosFailTheRunAndBadValuesAreRefused) {
  // The name says JPEG but the content is plain text. One such file makes the exit code 1 and is
  // named in the errors, while the two good photos are still published.
  dir.Write("photos/broken.jpg", "no photo");
  test::CliRun run = RunCliCaptured({"album", photos, out});
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.err.starts_with("orv-cli: album: broken.jpg: ")) << run.err;
  EXPECT_TRUE(run.out.ends_with("2 photos published, 1 failed.\n")) << run.out;

  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Two cases have folders that lie inside each other, one in each direction, two have a value
  // outside its range, and one has a photos folder that does not exist. Each gives only the part
  // of the message that identifies the refusal.
  for (const Case& c : {
           Case{{"album", photos, photos + "/site"}, "is inside the photos folder"},
           Case{{"album", out + "/images/x", out}, "is inside the images folder"},
           Case{{"album", photos, out, "--set", "albumOrder=newest"}, "albumOrder"},
           Case{{"album", photos, out, "--set", "albumQuality=0"}, "albumQuality"},
           Case{{"album", dir / "none", out}, "is not a folder that can be read"},
       }) {
    // The second case uses this folder as its photos folder, so it has to exist for the refusal to
    // be about where it lies.
    std::filesystem::create_directories(out + "/images/x");
    run = RunCliCaptured(c.args);
    EXPECT_EQ(run.code, 1) << c.err;  // values the album cannot take
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    // A refused run must not have created the output folder inside the photos.
    EXPECT_FALSE(std::filesystem::exists(photos + "/site"));
  }
}

// The tile of photo `id` on a page, from its <figure> to its </figure>; empty when none.
std::string TileOf(const std::string& page, const std::string& id) {
  // The space before and the quote after make this match the whole attribute: looking for "b" does
  // not find "boats".
  const size_t at = page.find(" id=\"" + id + "\"");
  if (at == std::string::npos)
    return {};
  // The id stands inside the opening tag, so the nearest "<figure" before it begins this photo's
  // tile.
  const size_t start = page.rfind("<figure", at);
  // The 9 is the length of "</figure>", which keeps the closing tag in the result. With the tile
  // starting at 100 and the closing tag at 250, 250 + 9 - 100 = 159 characters are taken.
  return page.substr(start, page.find("</figure>", at) + 9 - start);
}

// Sets the access and the modification time alike. A failed ASSERT leaves only this function, so
// the calling test is marked as failed but runs on.
void SetModified(const std::string& path, time_t seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A photo's own words and date, read from its EXIF, XMP or IPTC when its images are made, order
// the album and show on its page and in the viewer's info line; a rerun takes them from the
// output's list of what was made, so the pages it writes are the same.
TEST(AlbumCommandEmbeddedTest, CaptionsDatesAndCameraComeFromThePhotos) {
  test::TempDir dir;
  const std::string photos = dir.MakeDir("photos");
  const std::string out = dir / "site";
  test::ExifBuilder harbour;
  // The values come back in the tile's data-info below: 28/10 as f/2.8, 1/250 as the exposure time
  // and 400 as the ISO value.
  harbour.Text(false, 0x010E, "Harbour at dawn")
      .Text(false, 0x010F, "Maker")
      .Text(false, 0x0110, "Model 7")
      .RationalValue(true, 0x829A, 1, 250)
      .RationalValue(true, 0x829D, 28, 10)
      .Short(true, 0x8827, 400)
      .Text(true, 0x9003, "2024:05:01 14:03:22");
  test::PhotoBlocks blocks;
  blocks.exif = harbour.Build();
  test::WritePhoto(photos + "/harbour.jpg", {300, 200}, blocks);
  // The caption from the XMP, the date from the EXIF; both hostile in HTML.
  test::ExifBuilder boatsDate;
  boatsDate.Text(true, 0x9003, "2023:08:09 07:30:00");
  // The same blocks object is used again: this replaces the EXIF of the photo before, and the XMP
  // is added to it.
  blocks.exif = boatsDate.Build();
  // The caption is escaped for XML here. It has to be decoded when read and escaped again for the
  // page, where its quotes become &quot; as well.
  blocks.xmp =
      "<x:xmpmeta><rdf:RDF><rdf:Description><dc:description><rdf:Alt><rdf:li "
      "xml:lang=\"x-default\">Boats &amp; &lt;nets&gt; \"here\"</rdf:li></rdf:Alt>"
      "</dc:description></rdf:Description></rdf:RDF></x:xmpmeta>";
  test::WritePhoto(photos + "/boats.jpg", {200, 300}, blocks);
  // An IPTC caption (UTF-8 by its marker) and no date: the file's time stands in for it.
  const std::string iim = std::string("\x1C\x01\x5A\x00\x03\x1B%G", 8) +
                          std::string("\x1C\x02\x78\x00\x0FMarkt in Gr\xC3\xBC\xC3\x9F", 20);
  // Clears the EXIF and XMP of the boats, which would otherwise give this photo their date and
  // caption.
  blocks = {};
  // The explicit lengths are needed because the literals contain zero bytes, at which a plain
  // conversion to std::string would stop. The size of iim goes in as a single byte; here it is 8 +
  // 20 = 28.
  blocks.iptc = std::string("Photoshop 3.0\0", 14) + "8BIM" +
                std::string("\x04\x04\x00\x00\x00\x00\x00", 7) + static_cast<char>(iim.size()) +
                iim;
  test::WritePhoto(photos + "/market.jpg", {300, 200}, blocks);
  test::WritePhoto(photos + "/zebra.jpg", {300, 200});
  // Neither photo carries a date. Their file times lie on either side of the 2023 and 2024 dates
  // of the others, so the order shows that file times and embedded dates are sorted together.
  SetModified(photos + "/market.jpg", 992606400);  // 2001-06-15 12:00 UTC
  SetModified(photos + "/zebra.jpg", 1907928000);  // 2030-06-15 12:00 UTC

  std::vector<std::string> args = {"album", photos, out, "--set", "albumOrder=date"};
  args.insert(args.end(), {"--set", "albumShowDate=1", "--set", "albumShowCamera=1"});
  test::CliRun run = RunCliCaptured(args);
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string page = test::TempDir::Read(out + "/index.html");
  const std::string boats = TileOf(page, "boats");
  const std::string harbourTile = TileOf(page, "harbour");
  const std::string market = TileOf(page, "market");
  const std::string zebra = TileOf(page, "zebra");
  // An empty tile would be found at position 0 and make the order checks below meaningless, so the
  // test stops here if one is missing.
  ASSERT_FALSE(boats.empty() || harbourTile.empty() || market.empty() || zebra.empty()) << page;
  // Oldest first: the market by its file time, then by the dates the photos carry.
  EXPECT_LT(page.find(market), page.find(boats));
  EXPECT_LT(page.find(boats), page.find(harbourTile));
  EXPECT_LT(page.find(harbourTile), page.find(zebra));

  // The date's colons have become hyphens, while those of the time remain.
  EXPECT_NE(harbourTile.find(" data-info=\"2024-05-01 14:03:22, Maker Model 7, f/2.8, 1/250 s, "
                             "ISO 400\""),
            std::string::npos)
      << harbourTile;
  EXPECT_NE(harbourTile.find(" alt=\"Harbour at dawn\""), std::string::npos) << harbourTile;
  EXPECT_TRUE(harbourTile.ends_with("<figcaption>Harbour at dawn</figcaption></figure>"))
      << harbourTile;
  EXPECT_NE(boats.find(" data-info=\"2023-08-09 07:30:00\""), std::string::npos) << boats;
  EXPECT_NE(boats.find(" alt=\"Boats &amp; &lt;nets&gt; &quot;here&quot;\""), std::string::npos)
      << boats;
  EXPECT_TRUE(boats.ends_with(
      "<figcaption>Boats &amp; &lt;nets&gt; &quot;here&quot;</figcaption></figure>"))
      << boats;
  // Leaves the last digit of the day open: noon UTC on the 15th is already the 16th in time zones
  // far enough east.
  EXPECT_NE(market.find(" data-info=\"2001-06-1"), std::string::npos) << market;
  EXPECT_TRUE(market.ends_with("<figcaption>Markt in Gr\xC3\xBC\xC3\x9F</figcaption></figure>"))
      << market;
  // Without a caption the photo's name serves as the alternative text, and the tile gets no
  // figcaption at all.
  EXPECT_NE(zebra.find(" alt=\"zebra\""), std::string::npos) << zebra;
  EXPECT_EQ(zebra.find("<figcaption>"), std::string::npos) << zebra;

  run = RunCliCaptured(args);
  EXPECT_EQ(run.out,
            "Nothing changed: every image and page is up to date.\n"
            "4 photos published, 0 failed.\n");
  // Newest first needs no photo read again: the facts are in the output's list.
  args.insert(args.end(), {"--set", "albumDescending=1"});
  run = RunCliCaptured(args);
  EXPECT_EQ(run.out,
            "0 photos made, 1 pages written, 0 files removed.\n"
            "4 photos published, 0 failed.\n");
  const std::string newest = test::TempDir::Read(out + "/index.html");
  // Two pairs are checked in reverse: the 2030 file time now comes before 2024, and 2023 before
  // the 2001 file time.
  EXPECT_LT(newest.find(TileOf(newest, "zebra")), newest.find(TileOf(newest, "harbour")));
  EXPECT_LT(newest.find(TileOf(newest, "boats")), newest.find(TileOf(newest, "market")));
  // No photo was made in this run, so the caption on the rewritten page has to come from what the
  // output folder keeps.
  EXPECT_NE(TileOf(newest, "harbour").find("<figcaption>Harbour at dawn</figcaption>"),
            std::string::npos);
}

}  // namespace
}  // namespace orv
