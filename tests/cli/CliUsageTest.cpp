/*
 * Checks how the command line as a whole behaves: the status and text for good and bad usage,
 * failures to write output, and "-" standing for the standard streams. Most tests run the command
 * in-process on string streams. Those that depend on real file descriptors, redirection or the
 * working directory go through Shell to the built executable.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <streambuf>

#include "cli/Cli.h"
#include "cli/CliRun.h"
#include "core/Version.h"
#include "core/platform/FileSystem.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SettingsTable.h"
#include "support/JournalFolder.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"

namespace orv {
namespace {

using test::CliRun;
using test::TempDir;

// The expected overview is taken from --help itself, so the tests check that other command lines
// give the same text without holding a copy of it.
std::string Overview() {
  return test::RunCliCaptured({"--help"}).out;
}

TEST(CliUsage, CommandLinesGiveTheirStatusAndOutput) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;
    std::string err;
  };
  // The same overview goes to standard output with status 0 when asked for, and to standard error
  // with status 2 when no command is given. In "-0x" the message names '-x', so short options are
  // read letter by letter and the 0 gets past before the x is refused.
  const Case cases[] = {
      {{"--version"}, 0, std::string("orv-cli ") + kVersion + "\n", ""},
      {{"-V"}, 0, std::string("orv-cli ") + kVersion + "\n", ""},
      // An empty command line, as a script's empty variable gives, is a usage error.
      {{}, 2, "", Overview()},
      // Usage errors name the option or operand at fault; a value that cannot be used exits 1.
      {{"--bogus"}, 2, "", "orv-cli: unknown option '--bogus' (orv-cli help lists the options)\n"},
      {{"thumbs", "--version"},
       2,
       "",
       "orv-cli: thumbs: unknown option '--version' (orv-cli help thumbs lists the options)\n"},
      {{"rename", "d", "-0x"},
       2,
       "",
       "orv-cli: rename: unknown option '-x' (orv-cli help rename lists the options)\n"},
      {{"thumbs"}, 2, "", "orv-cli: thumbs: PHOTOS_DIR is required\n"},
      {{"thumbs", "p", "--quality", "0"},
       1,
       "",
       "orv-cli: thumbs: --quality: Value 0 not in range 1 to 100\n"},
      {{"help"}, 0, Overview(), ""},
      {{"bogus"}, 2, "", "orv-cli: unknown command 'bogus' (orv-cli help lists the commands)\n"},
      {{"biuld", "--open"}, 2, "", "orv-cli: unknown command 'biuld' (did you mean 'build'?)\n"},
      {{"ren"}, 2, "", "orv-cli: unknown command 'ren' (did you mean 'rename'?)\n"},
      {{"help", "sve"}, 2, "", "orv-cli: unknown command 'sve' (did you mean 'save'?)\n"},
  };
  for (const Case& c : cases) {
    const CliRun run = test::RunCliCaptured(c.args);
    // The empty command line has no first argument to use as a label.
    const std::string line = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(run.code, c.code) << line;
    EXPECT_EQ(run.out, c.out) << line;
    EXPECT_EQ(run.err, c.err) << line;
  }
  const std::string overview = Overview();
  // The line break, two spaces and trailing space make each name match as an entry of the list,
  // not as a word somewhere in the text.
  for (const char* command : {"build", "settings", "save", "rename", "help"})
    EXPECT_NE(overview.find("\n  " + std::string(command) + " "), std::string::npos) << command;
  EXPECT_TRUE(test::RunCliCaptured({"help", "save"}).out.starts_with("Write the settings"));
}

// A stream whose every write fails, as a full disk makes it.
class FullBuffer : public std::streambuf {
 protected:
  // This buffer never sets up a put area, so each character written arrives here. Returning eof
  // makes the stream set its bad bit.
  int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST(CliUsage, OutputThatCannotBeWrittenIsAFailure) {
  FullBuffer full;
  std::ostream fullStream(&full);
  std::istringstream in;
  std::ostringstream out, err;
  test::FakeDesktop desktop;
  // The error stream still works here, so the failure can be both reported and returned.
  EXPECT_EQ(cli::RunCli({"settings"}, in, fullStream, err, desktop, test::TestJournalDir()),
            cli::kExitFailed);
  EXPECT_TRUE(err.str().starts_with("orv-cli: error writing the output")) << err.str();
  // The error stream counts too: an empty config file's page-links message cannot be lost. A
  // usage error keeps its own status.
  std::ostream fullErrors(&full);
  // The input is empty, so "-" yields an empty config file and with it a message for the error
  // stream. Losing that message fails the command although its output was written.
  EXPECT_EQ(cli::RunCli({"settings", "--config", "-"}, in, out, fullErrors, desktop,
                        test::TestJournalDir()),
            cli::kExitFailed);
  // Each case gets a new stream, because the bad bit stays set once a write has failed.
  std::ostream fullErrors2(&full);
  EXPECT_EQ(cli::RunCli({"bogus"}, in, out, fullErrors2, desktop, test::TestJournalDir()),
            cli::kExitUsage);
  std::ostream fullErrors3(&full);
  // With nothing to say on the error stream, --version never finds out that it is full and
  // succeeds.
  EXPECT_EQ(cli::RunCli({"--version"}, in, out, fullErrors3, desktop, test::TestJournalDir()),
            cli::kExitOk);
}

// Returns the command's exit status, or -1, which no test expects, if the shell did not exit
// normally.
int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CliUsage, TheProgramNoticesAFullDisk) {
  // Writes to /dev/full fail with "No space left on device". Systems without that file skip the
  // test.
  if (::access("/dev/full", W_OK) != 0)
    GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  const std::string cli = ORV_CLI_PATH;
  const std::string errors = dir / "err.txt";
  EXPECT_EQ(Shell(cli + " settings > /dev/full 2> " + errors), 1);
  EXPECT_EQ(TempDir::Read(errors), "orv-cli: error writing the output: No space left on device\n");
  EXPECT_EQ(Shell(cli + " --version > /dev/full 2> /dev/null"), 1);
  EXPECT_EQ(Shell(cli + " save - > /dev/full 2> /dev/null"), 1);
  // The same command succeeds on a device that accepts the data, so the failures above come from
  // the full device.
  EXPECT_EQ(Shell(cli + " --version > /dev/null"), 0);
}

// "-" reads the config file from standard input and writes one to standard output.
TEST(CliUsage, DashIsStandardInputOrOutput) {
  TempDir dir;
  const CliRun saved = test::RunCliCaptured({"save", "-", "--set", "imageRows=7"});
  EXPECT_EQ(saved.code, 0) << saved.err;
  // Saving to "-" gives a config record of fixed size, the same bytes as saving to a .orv file.
  ASSERT_EQ(saved.out.size(), kConfigRecordSize);
  ASSERT_EQ(test::RunCliCaptured({"save", dir / "file.orv", "--set", "imageRows=7"}).code, 0);
  EXPECT_EQ(saved.out, TempDir::Read(dir / "file.orv"));
  EXPECT_FALSE(PathExists(dir / "-"));

  // The saved bytes are fed back as standard input, and the --set is applied on top of them.
  const CliRun loaded =
      test::RunCliCaptured({"settings", "--config", "-", "--set", "imageCols=4"}, saved.out);
  EXPECT_EQ(loaded.code, 0) << loaded.err;
  // The line breaks on both sides make this match the whole line, so imageRows=70 would not pass.
  EXPECT_NE(loaded.out.find("\nimageRows=7\n"), std::string::npos);
  EXPECT_NE(loaded.out.find("\nimageCols=4\n"), std::string::npos);

  // Through the real program, both at once.
  const std::string cli = ORV_CLI_PATH;
  // The shell first moves into the temporary directory, so a file wrongly created under the name
  // "-" would appear there and be caught by the last check.
  EXPECT_EQ(Shell("cd " + dir.path() + " && " + cli + " save - --config - --set imageCols=2 < " +
                  dir / "file.orv" + " > " + dir / "piped.orv"),
            0);
  const CliRun piped = test::RunCliCaptured({"settings", "--config", dir / "piped.orv"});
  EXPECT_NE(piped.out.find("\nimageRows=7\n"), std::string::npos);
  EXPECT_NE(piped.out.find("\nimageCols=2\n"), std::string::npos);
  EXPECT_FALSE(PathExists(dir / "-"));
}

}  // namespace
}  // namespace orv
