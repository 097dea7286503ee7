/*
 * Checks the build command from the outside, both in-process through cli::RunCli and as the real
 * executable started by a shell. A fixture lays out a small gallery in a temporary directory, Args
 * turns it into a command line, and Run executes that line and leaves both output streams in the
 * fixture for the test to compare. Exit status, exact message text and the pages on disk are what
 * the tests judge. Files in the directory and the fake desktop's records carry over from one Run
 * to the next inside a test, so the order of runs matters there.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <utility>

#include "cli/Cli.h"
#include "support/JournalFolder.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"

namespace orv {
namespace {

// GoogleTest constructs a new fixture for each TEST_F, so tests share neither the directory nor
// the desktop's records.
class BuildCommandTest : public testing::Test {
 protected:
  // Empty files are enough here, since builds over them are expected to succeed. The tn_ in front
  // of each photo's name matches the thumbPrefix that Args sets, and the three pairs are the "3
  // images" in the expected reports.
  BuildCommandTest() {
    dir.MakeDir("out");
    dir.Write("thumbs/tn_a.jpg", "");
    dir.Write("thumbs/tn_b.gif", "");
    dir.Write("thumbs/tn_c.jpg", "");
    for (const char* photo : {"a.jpg", "b.gif", "c.jpg"})
      dir.Write("images/" + std::string(photo), "");
  }
  // The extra arguments go after the defaults, and --set is applied in order, so a test overrides
  // a default by setting it again. For example, an extra "startFileName=" replaces "pg" with an
  // empty name.
  std::vector<std::string> Args(std::vector<std::string> extra) {
    // The / binds tighter than +, so each value is the setting's name followed by a complete path.
    std::vector<std::string> args = {"build",
                                     "--set",
                                     "outputDir=" + dir / "out",
                                     "--set",
                                     "thumbDir=" + dir / "thumbs",
                                     "--set",
                                     "startFileName=pg",
                                     "--set",
                                     "thumbPrefix=tn_",
                                     "--set",
                                     "thumbWebPath=../thumbs",
                                     "--set",
                                     "fullSizeWebPath=../images"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
  // Both streams are emptied first, so assertions see the latest run alone. The desktop is not
  // reset here: what it recorded in earlier runs of the same test stays.
  int Run(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return cli::RunCli(args, out, err, desktop, test::TestJournalDir());
  }
  test::TempDir dir;
  std::ostringstream out, err;
  test::FakeDesktop desktop;
};

// One row of two columns holds two images, so three images need two pages, pg1 and pg2. Had the
// earlier imageCols=1 won, there would be three.
TEST_F(BuildCommandTest, WritesPagesAndReportsOnStdout) {
  // --set is applied in order: the later imageCols wins.
  EXPECT_EQ(Run(Args({"--set", "imageRows=1", "--set", "imageCols=1", "--set", "imageCols=2",
                      "--set", "openFirstPage=1"})),
            cli::kExitOk);
  EXPECT_EQ(out.str(), "2 pages were created using 3 images.\n");
  EXPECT_EQ(err.str(), "");
  EXPECT_TRUE(desktop.opened.empty());  // only --open opens
  EXPECT_FALSE(test::TempDir::Read(dir / "out/pg2.htm").empty());
  // Read is expected to give an empty string for a page that was not written.
  EXPECT_TRUE(test::TempDir::Read(dir / "out/pg3.htm").empty());
}

// The first page takes its number from startNumber, hence pg7.htm. With galleryView=0 the file to
// open is the frameset, pgF.htm.
TEST_F(BuildCommandTest, OpenOpensTheFirstPageOrTheFrameset) {
  EXPECT_EQ(Run(Args({"--set", "startNumber=7", "--open"})), cli::kExitOk);
  EXPECT_EQ(desktop.opened, (std::vector<std::string>{dir / "out/pg7.htm"}));
  EXPECT_EQ(Run(Args({"--set", "galleryView=0", "--open"})), cli::kExitOk);
  // The list still holds pg7.htm from the first run, so only its last entry belongs to this one.
  EXPECT_EQ(desktop.opened.back(), dir / "out/pgF.htm");
}

TEST_F(BuildCommandTest, AStoppedBuildExitsOneWithItsMessageOnStderr) {
  struct Case {
    std::vector<std::string> extra;
    std::string err;
  };
  // Each case breaks one default from Args: no start name, zero rows, or a prefix that none of the
  // tn_ files has.
  for (const Case& c :
       {Case{{"--set", "startFileName=", "--open"},
             "orv-cli: build: You must give the starting HTM file name.\n"},
        Case{{"--set", "imageRows=0"},
             "orv-cli: build: The number of rows and columns must be at least 1.\n"},
        Case{{"--set", "thumbPrefix=zz"},
             "orv-cli: build: No images files found in " + dir / "thumbs" + "\n"}}) {
    EXPECT_EQ(Run(Args(c.extra)), cli::kExitFailed);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), c.err);
  }
  // The first case passes --open, so this shows that a stopped build opens nothing even when asked
  // to.
  EXPECT_TRUE(desktop.opened.empty());
}

// Each snippet or links file that cannot be read gets a warning; the pages are written as
// though the setting were empty, and the build succeeds.
TEST_F(BuildCommandTest, WarnsOfEverySnippetFileItCannotRead) {
  // This page, built without any snippet, is the reference for the runs below, which write pg1.htm
  // again. Without it the comparisons would mean nothing, hence the ASSERT.
  ASSERT_EQ(Run(Args({})), cli::kExitOk);
  const std::string plain = test::TempDir::Read(dir / "out/pg1.htm");
  dir.MakeDir("folder");
  for (const char* setting :
       {"headSectionFile", "bodySectionFile", "imagesHrefFile", "linksFile"}) {
    // The two paths fail at different moments: a missing file cannot be opened, while on Linux a
    // directory can be opened for reading and fails only when it is read.
    const std::pair<std::string, std::string> unreadable[] = {
        {dir / "missing.txt", "No such file or directory"},
        {dir / "folder", "Is a directory"},
    };
    for (const auto& [path, reason] : unreadable) {
      EXPECT_EQ(Run(Args({"--set", std::string(setting) + "=" + path})), cli::kExitOk);
      EXPECT_EQ(out.str(), "1 pages were created using 3 images.\n");
      EXPECT_EQ(err.str(), "orv-cli: build: warning: " + std::string(setting) + ": couldn't read " +
                               path + ": " + reason + "\n");
      EXPECT_EQ(test::TempDir::Read(dir / "out/pg1.htm"), plain) << setting;
    }
  }
  // A file that reads is no cause for a warning.
  const std::string head = dir.Write("head.txt", "<meta name=\"x\">");
  EXPECT_EQ(Run(Args({"--set", "headSectionFile=" + head})), cli::kExitOk);
  EXPECT_EQ(err.str(), "");
}

// Where the desktop program would open the thumbnails file in the text editor, the tool says
// which line of which file to correct and starts nothing.
TEST_F(BuildCommandTest, ABadThumbnailsFileIsNamedNotOpened) {
  const std::string thumbs =
      dir.Write("thumbs.txt", "#Thumbnails file for ORV\r\n" + dir / "gone" + "\r\na.jpg\r\n\r\n");
  // Passing --open makes the empty desktop lists below meaningful, because opening was asked for
  // and still must not happen.
  EXPECT_EQ(Run(Args({"--set", "useThumbsFile=1", "--set", "thumbsFile=" + thumbs, "--open"})),
            cli::kExitFailed);
  EXPECT_EQ(out.str(), "");
  // One line a message, the lines of the designed text joined.
  EXPECT_EQ(err.str(), "orv-cli: build: " + dir / "gone" +
                           " doesn't exist!\norv-cli: build: There seems to be a problem with a "
                           "path in this thumbnails file. Check the path when the file is opened, "
                           "it should be the 2nd line.\norv-cli: build: correct the directory on "
                           "line 2 of " +
                           thumbs + "\n");
  EXPECT_TRUE(desktop.edited.empty());
  EXPECT_TRUE(desktop.opened.empty());
  EXPECT_TRUE(desktop.started.empty());
}

// The real program, with a recording xdg-open and editor first on PATH: only --open starts
// anything.
TEST_F(BuildCommandTest, TheProgramStartsNothingUnlessAskedToOpen) {
  const std::string record = dir / "started.txt";
  // The stub appends its own path and its arguments to the record, so the record tells which
  // program was started and with what.
  dir.Write("bin/recorder", "#!/bin/sh\necho \"$0 $*\" >> '" + record + "'\n");
  for (const char* name : {"xdg-open", "editor", "sensible-editor", "x-www-browser"}) {
    // The copies need the execute bit, because a PATH search passes over files that cannot be
    // executed and would go on to the system's own programs.
    std::filesystem::copy_file(dir / "bin/recorder", dir / ("bin/" + std::string(name)));
    std::filesystem::permissions(dir / ("bin/" + std::string(name)),
                                 std::filesystem::perms::owner_all);
  }
  const std::string thumbs =
      dir.Write("thumbs.txt", "#Thumbnails file for ORV\r\n" + dir / "gone" + "\r\n");
  // Runs the executable with the stubs ahead of the inherited PATH and returns its exit status, or
  // -1 if the shell did not exit normally. Arguments are wrapped in plain single quotes, so none
  // may contain one.
  const auto shell = [&](const std::vector<std::string>& args) {
    std::string command = "PATH='" + dir / "bin" + "':\"$PATH\" VISUAL='" + dir / "bin/editor" +
                          "' EDITOR='" + dir / "bin/editor" + "' " + ORV_CLI_PATH;
    for (const std::string& arg : args)
      command += " '" + arg + "'";
    command += " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(shell(Args({"--set", "useThumbsFile=1", "--set", "thumbsFile=" + thumbs})), 1);
  EXPECT_EQ(shell(Args({"--set", "openFirstPage=1"})), 0);
  // The opener has ended, and written its line, when the program ends.
  EXPECT_EQ(shell(Args({"--open"})), 0);
  // Comparing the whole record proves two things: the first two runs added no line, and --open
  // added exactly one.
  EXPECT_EQ(test::TempDir::Read(record), dir / "bin/xdg-open " + dir / "out/pg1.htm\n");
}

// An opener that finds no way to open the page (xdg-open's "no method available") fails the
// command, after the pages are written.
TEST_F(BuildCommandTest, AnOpenThatFailedExitsOne) {
  // The stub exits 3, yet the command is expected to exit 1: the opener's status is not passed on.
  dir.Write("bin/xdg-open",
            "#!/bin/sh\necho 'xdg-open: no method available for opening' >&2\nexit 3\n");
  std::filesystem::permissions(dir / "bin/xdg-open", std::filesystem::perms::owner_all);
  std::string command = "PATH='" + dir / "bin" + "':\"$PATH\" " + ORV_CLI_PATH;
  for (const std::string& arg : Args({"--open"}))
    command += " '" + arg + "'";
  // The opener's message and the program's own land in the same file, so the comparison below also
  // fixes their order.
  command += " > /dev/null 2> '" + dir / "err.txt" + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(test::TempDir::Read(dir / "err.txt"),
            "xdg-open: no method available for opening\norv-cli: build: couldn't open " +
                dir / "out/pg1.htm\n");
  EXPECT_FALSE(test::TempDir::Read(dir / "out/pg1.htm").empty());
}

// Pages whose addresses name no file are written all the same, with one warning a kind.
TEST_F(BuildCommandTest, WarnsOfAddressesThatNameNoFile) {
  // With an empty thumbWebPath the thumbnail addresses point into the page's own folder, out,
  // while the files are in thumbs. The three misses share one warning that counts them and shows
  // the first.
  EXPECT_EQ(Run(Args({"--set", "thumbWebPath=", "--set", "bgImageWebPath=sky.png"})), cli::kExitOk);
  EXPECT_EQ(out.str(), "1 pages were created using 3 images.\n");
  EXPECT_EQ(err.str(), "orv-cli: build: warning: 3 thumbnail addresses name no file, e.g. " +
                           dir / "out/tn_a.jpg; set thumbWebPath\n" +
                           "orv-cli: build: warning: 1 background image address names no file, "
                           "e.g. " +
                           dir / "out/sky.png; set bgImageWebPath\n");
}

// Bad usage exits 2; what the command cannot use (a file, a value), 1. Nothing is written.
TEST_F(BuildCommandTest, UsageErrorsExitTwoAndBadValuesOne) {
  for (const auto& [args, code] : std::vector<std::pair<std::vector<std::string>, int>>{
           {{"build", "--set", "nosuch=1"}, cli::kExitUsage},
           {{"build", "--set", "noequals"}, cli::kExitUsage},
           {{"build", "--set", "a=1", "b=2"}, cli::kExitUsage},  // one value per --set
           {{"build", "--set"}, cli::kExitUsage},
           {{"build", "--bogus"}, cli::kExitUsage},
           {{"help", "nosuch"}, cli::kExitUsage},
           {{"build", "--set", "typeJpg=maybe"}, cli::kExitFailed},
           {{"build", "--config", "/nonexistent/x.orv"}, cli::kExitFailed},
       }) {
    // The last argument is printed on failure to tell which row of the table went wrong.
    EXPECT_EQ(Run(args), code) << args.back();
    EXPECT_TRUE(err.str().starts_with("orv-cli: ")) << err.str();
    EXPECT_EQ(out.str(), "");
  }
  EXPECT_TRUE(test::TempDir::Read(dir / "out/pg1.htm").empty());
}

TEST_F(BuildCommandTest, HelpExplainsWithExamples) {
  EXPECT_EQ(Run({"help", "build"}), cli::kExitOk);
  // Copied because the next Run empties out.
  const std::string help = out.str();
  EXPECT_NE(help.find("orv-cli build"), std::string::npos);
  EXPECT_NE(help.find("--open"), std::string::npos);
  EXPECT_NE(help.find("Examples:"), std::string::npos);
  EXPECT_EQ(Run({"build", "--help"}), cli::kExitOk);
  EXPECT_EQ(out.str(), help);
  EXPECT_EQ(Run({"--help"}), cli::kExitOk);
  EXPECT_NE(out.str().find("orv-cli help build"), std::string::npos);
}

TEST_F(BuildCommandTest, RealExecutable) {
  std::string command = std::string(ORV_CLI_PATH);
  // The title holds both kinds of quote, to prove that an argument reaches the page as typed.
  for (const std::string& arg : Args({"--set", "pageTitle=It's \"mine\""})) {
    command += " '";
    // A single quote cannot appear inside single quotes in the shell, so it is written as close,
    // escaped quote, reopen: It's becomes 'It'\''s'.
    for (char c : arg)
      command += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += "'";
  }
  // popen reads standard output only, so the error stream goes to a file to be checked afterwards.
  command += " 2>" + dir / "err.txt";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buf[256];
  // Reading to the end before pclose keeps the program from blocking on a full pipe or losing its
  // reader.
  while (size_t n = fread(buf, 1, sizeof buf, pipe))
    output.append(buf, n);
  // pclose waits for the shell and returns a wait status, which has to be unpacked before it is
  // compared.
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(output, "1 pages were created using 3 images.\n");
  EXPECT_EQ(test::TempDir::Read(dir / "err.txt"), "");
  EXPECT_NE(test::TempDir::Read(dir / "out/pg1.htm").find("<title>It's \"mine\"</title>"),
            std::string::npos);
}

}  // namespace
}  // namespace orv
