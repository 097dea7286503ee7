/*
 * Saves settings to a file with the save command and compares the bytes with a record built
 * directly from the settings expected. Failing runs are checked for their exit code, the start of
 * their message and the absence of the output file. The last test repeats a save through the
 * installed program.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>

#include "cli/Cli.h"
#include "cli/CliRun.h"
#include "core/platform/FileSystem.h"
#include "core/settings/ConfigFile.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"

namespace orv {
namespace {

using test::TempDir;

using test::CliRun;

CliRun RunSave(std::vector<std::string> args) {
  args.insert(args.begin(), "save");
  return test::RunCliCaptured(args);
}

// The exact bytes a saved file should have. FillConfigRecord returns a value when the settings
// don't fit the record, so the expected settings must be within the field sizes.
std::string RecordBytes(const GallerySettings& settings) {
  ConfigRecord record;
  EXPECT_FALSE(FillConfigRecord(settings, record).has_value());
  return std::string(reinterpret_cast<const char*>(record.data()), record.size());
}

TEST(SaveCommand, WritesTheRecordOfTheResolvedSettings) {
  TempDir dir;
  GallerySettings base;
  base.paths.outputDir = "/from/config";
  base.pageSetup.headerText = "kept";
  test::RecordingMessages messages;
  const std::string config = dir / "base.orv";
  ASSERT_TRUE(SaveConfigFile(base, config, messages));

  // outputDir is in both the config and a --set, and the --set wins; headerText is only in the
  // config and must come through. The shell-style "\n" in extraText, a backslash and an n, is
  // saved as a real line break.
  const std::string out = dir / "out.orv";
  const CliRun run = RunSave({out, "--config", config, "--set", "outputDir=/from/set", "--set",
                              "extraText=a\\nb", "--set", "hrColour=00ff00"});
  EXPECT_EQ(run.code, cli::kExitOk) << run.err;
  EXPECT_EQ(run.err, "");

  GallerySettings expected = base;
  expected.paths.outputDir = "/from/set";
  expected.pageSetup.extraText = "a\nb";
  expected.pageSetup.hrColour.SetText("00ff00");
  EXPECT_EQ(TempDir::Read(out), RecordBytes(expected));
}

TEST(SaveCommand, FailuresAreReportedWithTheirExitCodes) {
  TempDir dir;
  const std::string out = dir / "out.orv";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string errStart;
  };
  // The prefix has 12 characters, one more than its field holds.
  const Case cases[] = {
      {{out, "--set", "thumbPrefix=" + std::string(12, 'p')},
       cli::kExitFailed,
       "orv-cli: save: The setting thumbPrefix is too long to save: its field holds 11 bytes.\n"},
      {{dir / "missing/out.orv"},
       cli::kExitFailed,
       "orv-cli: save: couldn't write " + dir / "missing/out.orv" +
           ": No such file or directory\n"},
      {{out, "--config", dir / "nothing.orv"},
       cli::kExitFailed,
       "orv-cli: save: couldn't read " + dir / "nothing.orv" + ": No such file or directory\n"},
      {{out, "--set", "noSuchSetting=1"},
       cli::kExitUsage,
       "orv-cli: save: --set noSuchSetting=1: unknown setting \"noSuchSetting\"\n"},
      {{}, cli::kExitUsage, "orv-cli: "},
  };
  for (const Case& c : cases) {
    const CliRun run = RunSave(c.args);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart);
    // The cases share this path, so a file left by one would also fail those after it.
    EXPECT_FALSE(PathExists(out)) << run.err;
  }
}

TEST(SaveCommand, TheProgramWritesTheSameBytes) {
  TempDir dir;
  const std::string out = dir / "out.orv";
  const std::string command =
      std::string(ORV_CLI_PATH) + " save '" + out + "' --set startNumber=007 --set galleryView=off";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  GallerySettings expected;
  // "007" is saved without its zeros, and "off" as false.
  expected.pageSetup.startNumber = "7";
  expected.imageLayout.galleryView = false;
  EXPECT_EQ(TempDir::Read(out), RecordBytes(expected));
}

}  // namespace
}  // namespace orv
