/*
 * Runs the thumbs command and checks its exit status, its two output streams and the files it
 * leaves. Tests either call RunCliCaptured and read code, out and err from its result, or start
 * the program at ORV_CLI_PATH through a shell and read the files its streams were redirected to.
 * The fixture supplies a temporary folder with one landscape and one portrait photo. Where a test
 * runs the command more than once, the order matters: what an earlier run left decides whether a
 * thumbnail is made or counted up to date.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "core/imaging/ImageHeader.h"
#include "support/PhotoFixtures.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace orv {
namespace {

using test::RunCliCaptured;

class ThumbsCommandTest : public ::testing::Test {
 protected:
  // Only the photos folder is created. thumbs stays a bare path, so a test can tell from its
  // absence that a run wrote nothing.
  ThumbsCommandTest() : photos(dir.MakeDir("photos")), thumbs(dir / "thumbs") {
    test::WritePhoto(photos + "/a.jpg", {400, 300});
    test::WritePhoto(photos + "/b.jpg", {300, 400});
  }
  // A file that is missing or unreadable gives the default ImageSize, so the comparison in the
  // test fails with both sizes shown instead of an empty result being read.
  ImageSize SizeOf(const std::string& path) const {
    return ReadImageSize(path).value_or(ImageSize{});
  }

  // Declared before the two paths because members are initialised in this order and both paths are
  // built from dir.
  test::TempDir dir;
  std::string photos;
  std::string thumbs;
};

TEST_F(ThumbsCommandTest, MakesThenKeepsThenForces) {
  test::CliRun run = RunCliCaptured({"thumbs", photos, "--out", thumbs, "--prefix", "tn_", "--size",
                                     "100x50", "--quality", "70", "--jobs", "2"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "2 thumbnails made, 0 up to date, 0 failed.\n");
  // Not a terminal: nothing on stderr.
  EXPECT_EQ(run.err, "");
  // The photo is fitted inside the box with its shape kept. For 400x300 in 100x50 the height
  // limits: 50/300 of 400 is 66.7, rounded to 67. For 300x400 it is 50/400 of 300, 37.5, rounded
  // to 38.
  EXPECT_EQ(SizeOf(thumbs + "/tn_a.jpg"), (ImageSize{67, 50}));
  EXPECT_EQ(SizeOf(thumbs + "/tn_b.jpg"), (ImageSize{38, 50}));

  // The thumbnails of the first run must still be there. This run leaves out --quality and --jobs
  // and still finds both up to date; the next differs from it only in --force, which makes both
  // again.
  run = RunCliCaptured({"thumbs", photos, "--out", thumbs, "--prefix", "tn_", "--size", "100x50"});
  EXPECT_EQ(run.out, "0 thumbnails made, 2 up to date, 0 failed.\n");
  run = RunCliCaptured(
      {"thumbs", photos, "--out", thumbs, "--prefix", "tn_", "--size", "100x50", "--force"});
  EXPECT_EQ(run.out, "2 thumbnails made, 0 up to date, 0 failed.\n");
}

// A manifest that cannot be used is named on stderr, with the run's output unchanged, and made
// again: the next run says nothing.
TEST_F(ThumbsCommandTest, ADamagedManifestIsNamedOnStderrAndMadeAgain) {
  const std::vector<std::string> args{"thumbs", photos, "--out", thumbs, "--prefix", "tn_"};
  ASSERT_EQ(RunCliCaptured(args).code, 0);
  // Written over the manifest the first run left, while the thumbnails themselves stay. The run
  // below therefore has to report the damage and still count both thumbnails as up to date, with
  // status 0.
  dir.Write("thumbs/.orv-photos", "ORVPM02\nnot a manifest at all");
  test::CliRun run = RunCliCaptured(args);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "0 thumbnails made, 2 up to date, 0 failed.\n");
  EXPECT_EQ(run.err, "orv-cli: thumbs: The photo manifest " + thumbs +
                         "/.orv-photos was not used (it is damaged); it is made again.\n");
  run = RunCliCaptured(args);
  EXPECT_EQ(run.out, "0 thumbnails made, 2 up to date, 0 failed.\n");
  EXPECT_EQ(run.err, "");
}

// The first run takes everything from --set, the second gives --out and --prefix on the command
// line, which must win over the thumbDir still set beside them.
TEST_F(ThumbsCommandTest, TakesFolderPrefixAndSizeFromTheSettingsUnlessGiven) {
  const std::string fromSettings = dir / "from-settings";
  test::CliRun run = RunCliCaptured({"thumbs", photos, "--set", "thumbDir=" + fromSettings, "--set",
                                     "thumbPrefix=small_", "--set", "cellWidth=60"});
  EXPECT_EQ(run.code, 0) << run.err;
  // With cellWidth alone the width is what is fitted, for the portrait photo too: 400x300 becomes
  // 60x45, and 300x400 becomes 60x80, taller than it is wide.
  EXPECT_EQ(SizeOf(fromSettings + "/small_a.jpg"), (ImageSize{60, 45}));
  EXPECT_EQ(SizeOf(fromSettings + "/small_b.jpg"), (ImageSize{60, 80}));

  // An empty --prefix is a valid value and gives the thumbnails the photos' own names, which is
  // allowed here because they go to another folder. A dry run lists each pair and must not even
  // create that folder.
  run = RunCliCaptured({"thumbs", photos, "--set", "thumbDir=" + fromSettings, "--out", thumbs,
                        "--prefix", "", "--dry-run"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, photos + "/a.jpg -> " + thumbs + "/a.jpg\n" + photos + "/b.jpg -> " + thumbs +
                         "/b.jpg\n2 thumbnails to make, 0 up to date.\n");
  EXPECT_FALSE(std::filesystem::exists(thumbs));
}

// One bad photo does not stop the run: the two good ones are still made, and the failure shows in
// the count, on stderr and in status 1.
TEST_F(ThumbsCommandTest, FailedPhotosAreNamedAndGiveStatusOne) {
  dir.Write("photos/broken.jpg", "not a photo at all");
  const test::CliRun run = RunCliCaptured({"thumbs", photos, "--out", thumbs, "--prefix", "tn_"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "2 thumbnails made, 0 up to date, 1 failed.\n");
  // rfind with position 0 matches only at the start of the text, so this checks the prefix and
  // leaves the wording of the reason open.
  EXPECT_EQ(run.err.rfind("orv-cli: thumbs: broken.jpg: ", 0), 0u) << run.err;
}

// Status 2 stands for a command line that is refused, status 1 for a run that was accepted and
// then failed. The table holds the first kind; the missing folder and the quality of 0 at the end
// give the second.
TEST_F(ThumbsCommandTest, UsageErrorsGiveStatusTwoAndTouchNothing) {
  // Kept to compare byte for byte afterwards, since the first two cases aim the output at the
  // photos folder itself, where a thumbnail could land on its own photo.
  const std::string before = test::TempDir::Read(photos + "/a.jpg");
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // Each row pairs a command line with a piece of the message it must cause. The second row adds a
  // slash to the folder, which must not hide that it is the same one. The size 0x120 has the right
  // form but a zero width, and 5000M is a well-formed number that is too large.
  const Case cases[] = {
      {{"thumbs", photos, "--out", photos}, "would replace the photos"},
      {{"thumbs", photos, "--out", photos + "/", "--prefix", ""}, "would replace the photos"},
      {{"thumbs", photos}, "--out"},
      {{"thumbs", photos, "--out", thumbs, "--size", "120"}, "--size"},
      {{"thumbs", photos, "--out", thumbs, "--size", "0x120"}, "width and height"},
      {{"thumbs", photos, "--out", thumbs, "--set", "noSuchSetting=1"}, "noSuchSetting"},
      {{"thumbs", photos, "--out", thumbs, "--max-pixels", "0"}, "--max-pixels"},
      {{"thumbs", photos, "--out", thumbs, "--max-pixels", "5T"}, "--max-pixels"},
      {{"thumbs", photos, "--out", thumbs, "--max-pixels", "5000M"}, "--max-pixels"},
      {{"thumbs", photos, "--out", thumbs, "--max-pixels", "-1"}, "--max-pixels"},
  };
  for (const Case& c : cases) {
    const test::CliRun run = RunCliCaptured(c.args);
    EXPECT_EQ(run.code, 2) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(test::TempDir::Read(photos + "/a.jpg"), before);
  // Has to come before the two runs below, which name the same output folder but are checked only
  // for their status and message.
  EXPECT_FALSE(std::filesystem::exists(thumbs));
  const test::CliRun missing = RunCliCaptured({"thumbs", dir / "missing", "--out", thumbs});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err, "orv-cli: thumbs: Cannot read the photos folder " + dir / "missing" +
                             ": No such file or directory.\n");
  // A quality out of its range is a bad value.
  EXPECT_EQ(RunCliCaptured({"thumbs", photos, "--out", thumbs, "--quality", "0"}).code, 1);
}

// A photo over the pixel limit is named with the limit and the option that raises it.
TEST_F(ThumbsCommandTest, MaxPixelsRefusesLargerPhotosAndRaisesTheLimit) {
  test::CliRun run = RunCliCaptured(
      {"thumbs", photos, "--out", thumbs, "--prefix", "tn_", "--max-pixels", "0.1M"});
  EXPECT_EQ(run.code, 2) << "a fraction is no number of pixels";
  // Both photos have 400 × 300 = 120000 pixels, over 100k = 100000. One job keeps the failures in
  // the order a, b, which the exact comparison of stderr relies on.
  run = RunCliCaptured({"thumbs", photos, "--out", thumbs, "--prefix", "tn_", "--max-pixels",
                        "100k", "--jobs", "1"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "0 thumbnails made, 0 up to date, 2 failed.\n");
  EXPECT_EQ(
      run.err,
      "orv-cli: thumbs: a.jpg: 400 × 300 is over the 0.1-megapixel limit; use --max-pixels\n"
      "orv-cli: thumbs: b.jpg: 300 × 400 is over the 0.1-megapixel limit; use --max-pixels\n");
  // The limit is inclusive: 120000 pixels pass a limit of exactly 120000. That both are now made
  // also shows that the failed run did not leave them marked as up to date.
  run = RunCliCaptured(
      {"thumbs", photos, "--out", thumbs, "--prefix", "tn_", "--max-pixels", "120000"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "2 thumbnails made, 0 up to date, 0 failed.\n");
}

// A thumbnails folder that cannot be written is found once, before any photo is decoded.
TEST_F(ThumbsCommandTest, AFolderThatCannotBeWrittenIsReportedOnce) {
  std::filesystem::create_directory(thumbs);
  // Permission bits do not hold back root, so the run is made as an unprivileged user; otherwise
  // this test would find the folder writable when the suite runs as root.
  test::AsUnprivilegedUser({dir.path()}, [&] {
    std::filesystem::permissions(
        thumbs, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const test::CliRun run = RunCliCaptured({"thumbs", photos, "--out", thumbs, "--prefix", "tn_"});
    std::filesystem::permissions(thumbs, std::filesystem::perms::owner_all);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "orv-cli: thumbs: Cannot write in the thumbnails folder " + thumbs +
                           ": Permission denied.\n");
  });
}

// Starts the real program with each stream sent to its own file, which shows what a script would
// get. The paths are in single quotes because the shell splits the command line.
TEST_F(ThumbsCommandTest, TheProgramKeepsFailuresOnStderrAndTheSummaryOnStdout) {
  dir.Write("photos/broken.gif", "GIF89a and then nothing");
  const std::string command = std::string(ORV_CLI_PATH) + " thumbs '" + photos + "' --out '" +
                              thumbs + "' --prefix tn_ > '" + dir.path() + "/out.txt' 2> '" +
                              dir.path() + "/err.txt'";
  const int status = std::system(command.c_str());
  // The exit status can be read from the wait status only if the program ended by itself, not by a
  // signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(test::TempDir::Read(dir / "out.txt"), "2 thumbnails made, 0 up to date, 1 failed.\n");
  const std::string err = test::TempDir::Read(dir / "err.txt");
  // Not a terminal: no progress line, only the failure.
  EXPECT_EQ(err.rfind("orv-cli: thumbs: broken.gif: ", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// The program as started reads HEIC and AVIF photos too: libvips is started without its
// modules, and the one for HEIF loaded by hand. (libvips in this process, which wrote the
// photos, set VIPSHOME, with which the program would load every module itself.)
TEST_F(ThumbsCommandTest, TheProgramReadsHeicAndAvifPhotos) {
  test::WritePhoto(photos + "/c.heic", {400, 300});
  test::WritePhoto(photos + "/d.avif", {300, 400});
  // Both streams go to one file, so the exact comparison below also shows that nothing was printed
  // on stderr, and a failed status check can print the reason.
  const std::string command = "env -u VIPSHOME " + std::string(ORV_CLI_PATH) + " thumbs '" +
                              photos + "' --out '" + thumbs + "' --prefix tn_ > '" + dir.path() +
                              "/out.txt' 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << test::TempDir::Read(dir / "out.txt");
  EXPECT_EQ(test::TempDir::Read(dir / "out.txt"), "4 thumbnails made, 0 up to date, 0 failed.\n");
  // No --size is given, so these show the default fit: the longer side becomes 120 and the other
  // follows, 90 for either shape.
  EXPECT_EQ(SizeOf(thumbs + "/tn_c.jpg"), (ImageSize{120, 90}));
  EXPECT_EQ(SizeOf(thumbs + "/tn_d.jpg"), (ImageSize{90, 120}));
}

// Names print as rename prints them: quoted for the shell where they need it, NUL-ended and
// raw with -0, not at all with -q; a failure's name is quoted too.
TEST_F(ThumbsCommandTest, PrintsOddNamesSoThatAScriptCanReadThem) {
  std::filesystem::remove(photos + "/b.jpg");
  std::filesystem::rename(photos + "/a.jpg", photos + "/line\nbreak.jpg");
  const std::vector<std::string> args = {"thumbs", photos, "--out", thumbs, "--prefix", "tn_"};
  const auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> all = args;
    all.insert(all.end(), extra.begin(), extra.end());
    return RunCliCaptured(all);
  };
  test::CliRun run = with({"--dry-run"});
  EXPECT_EQ(run.out, "'" + photos + "/line'$'\\n''break.jpg' -> '" + thumbs +
                         "/tn_line'$'\\n''break.jpg'\n1 thumbnail to make, 0 up to date.\n");
  // With -0 the photo and its thumbnail are two NUL-ended fields, and the summary is left out. The
  // NUL is built with a count because a "\0" literal would be taken as an empty string.
  run = with({"--dry-run", "-0"});
  EXPECT_EQ(run.out, photos + "/line\nbreak.jpg" + std::string(1, '\0') + thumbs +
                         "/tn_line\nbreak.jpg" + std::string(1, '\0'));
  EXPECT_EQ(with({"--dry-run", "-q"}).out, "");

  // Added only now, so that the dry runs above see a single photo. With -q the thumbnail is still
  // made and the failure still reported; only stdout falls silent.
  dir.Write("photos/it's broken.jpg", "not a photo at all");
  run = with({"-q"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("orv-cli: thumbs: \"it's broken.jpg\": ", 0), 0u) << run.err;
  EXPECT_TRUE(std::filesystem::exists(thumbs + "/tn_line\nbreak.jpg"));
}

// On a terminal the progress is redrawn in place; one that cannot move its cursor gets a plain
// line at every tenth of the run. The real program on a pseudo-terminal, its stdout elsewhere.
TEST_F(ThumbsCommandTest, ProgressSuitsTheTerminal) {
  const auto progress = [&](const std::string& term) {
    // script runs the program on a pseudo-terminal and, with -e, returns its exit status. The
    // summary goes to out.txt inside that command, so tty.txt holds only what the terminal showed.
    // --force gives each call two thumbnails to make, whatever the call before it left.
    const std::string command = "TERM=" + term + " script -qec \"" + ORV_CLI_PATH + " thumbs '" +
                                photos + "' --out '" + thumbs + "' --prefix tn_ --force > '" +
                                dir / "out.txt" + "'\" /dev/null > '" + dir / "tty.txt" + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(test::TempDir::Read(dir / "out.txt"), "2 thumbnails made, 0 up to date, 0 failed.\n");
    std::string shown = test::TempDir::Read(dir / "tty.txt");
    std::erase(shown, '\r');  // the terminal's own line ends
    return shown;
  };
  // With two photos each finished one passes several tenths at once but gives a single line, at
  // 50% and 100%. An empty TERM is treated like a dumb terminal.
  EXPECT_EQ(progress("dumb"), "1/2 50%  0 failed\n2/2 100%  0 failed\n");
  EXPECT_EQ(progress(""), "1/2 50%  0 failed\n2/2 100%  0 failed\n");
  const std::string redrawn = progress("xterm");
  EXPECT_NE(redrawn.find("2/2 100%  0 failed"), std::string::npos) << redrawn;
  // The last output erases to the end of the line, and no newline is sent at all, so the progress
  // never scrolls the terminal.
  EXPECT_TRUE(redrawn.ends_with("\x1b[K")) << redrawn;
  EXPECT_EQ(redrawn.find('\n'), std::string::npos) << redrawn;
}

// A photo this user may not read is one more failure, with the system's reason.
TEST_F(ThumbsCommandTest, APhotoThatMayNotBeReadIsReported) {
  test::WritePhoto(photos + "/locked.jpg", {400, 300});
  ::chmod((photos + "/locked.jpg").c_str(), 0);
  // The real program, since the photo library cannot go on in a child of this process.
  const std::string command = std::string(ORV_CLI_PATH) + " thumbs '" + photos + "' --out '" +
                              thumbs + "' --prefix tn_ > '" + dir.path() + "/out.txt' 2> '" +
                              dir.path() + "/err.txt'";
  // Returns nothing because ASSERT_TRUE leaves the function it stands in, here only this lambda.
  // It runs as an unprivileged user, as root could read the photo despite its mode of 0.
  const auto cases = [&] {
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(test::TempDir::Read(dir / "out.txt"), "2 thumbnails made, 0 up to date, 1 failed.\n");
    EXPECT_EQ(test::TempDir::Read(dir / "err.txt"),
              "orv-cli: thumbs: locked.jpg: Permission denied\n");
    EXPECT_FALSE(std::filesystem::exists(thumbs + "/tn_locked.jpg"));
  };
  test::AsUnprivilegedUser({dir.path()}, cases, {ORV_CLI_PATH});
}

// Needs no photos, so it is a plain test without the fixture.
TEST(ThumbsHelpTest, DescribesTheCommand) {
  const test::CliRun run = RunCliCaptured({"help", "thumbs"});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("PHOTOS_DIR"), std::string::npos);
  EXPECT_NE(run.out.find("--dry-run"), std::string::npos);
  EXPECT_NE(run.out.find("N thumbnails made, M up to date, K failed."), std::string::npos);
}

}  // namespace
}  // namespace orv
