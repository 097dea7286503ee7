#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/CliRun.h"
#include "support/PhotoFixtures.h"
#include "support/TempDir.h"

namespace orv {
namespace {

using test::RunCliCaptured;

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
  EXPECT_EQ(run.out,
            "2 photos made, 2 pages written, 0 files removed.\n"
            "2 photos published, 0 failed.\n");
  EXPECT_EQ(run.err, "");
  EXPECT_NE(test::TempDir::Read(out + "/index.html").find("<title>Trip</title>"),
            std::string::npos);

  run = RunCliCaptured({"album", photos, out, "--title", "Trip"});
  EXPECT_EQ(run.out,
            "Nothing changed: every image and page is up to date.\n"
            "2 photos published, 0 failed.\n");

  std::filesystem::remove_all(photos + "/sub");
  run = RunCliCaptured({"album", photos, out, "--title", "Trip"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out,
            "removed images/b.t.jpg\nremoved images/b.t2.jpg\nremoved images/b.w.jpg\n"
            "removed images/b.w2.jpg\nremoved sub/index.html\nremoved sub/\n"
            "0 photos made, 1 pages written, 6 files removed.\n"
            "1 photos published, 0 failed.\n");
}

TEST_F(AlbumCommandTest, BuildWithTheAlbumViewDoesTheSame) {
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
  dir.Write("photos/broken.jpg", "no photo");
  test::CliRun run = RunCliCaptured({"album", photos, out});
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.err.starts_with("orv-cli: album: broken.jpg: ")) << run.err;
  EXPECT_TRUE(run.out.ends_with("2 photos published, 1 failed.\n")) << run.out;

  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  for (const Case& c : {
           Case{{"album", photos, photos + "/site"}, "is inside the photos folder"},
           Case{{"album", out + "/images/x", out}, "is inside the images folder"},
           Case{{"album", photos, out, "--set", "albumOrder=newest"}, "albumOrder"},
           Case{{"album", photos, out, "--set", "albumQuality=0"}, "albumQuality"},
           Case{{"album", dir / "none", out}, "is not a folder that can be read"},
       }) {
    std::filesystem::create_directories(out + "/images/x");
    run = RunCliCaptured(c.args);
    EXPECT_EQ(run.code, 1) << c.err;  // values the album cannot take
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(photos + "/site"));
  }
}

}  // namespace
}  // namespace orv
