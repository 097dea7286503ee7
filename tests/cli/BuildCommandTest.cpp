#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "cli/Cli.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"

namespace orv {
namespace {

class BuildCommandTest : public testing::Test {
 protected:
  BuildCommandTest() {
    dir.MakeDir("out");
    dir.Write("thumbs/tn_a.jpg", "");
    dir.Write("thumbs/tn_b.gif", "");
    dir.Write("thumbs/tn_c.jpg", "");
  }
  std::vector<std::string> Args(std::vector<std::string> extra) {
    std::vector<std::string> args = {"build",
                                     "--set",
                                     "outputDir=" + dir / "out",
                                     "--set",
                                     "thumbDir=" + dir / "thumbs",
                                     "--set",
                                     "startFileName=pg",
                                     "--set",
                                     "thumbPrefix=tn_"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
  int Run(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return cli::RunCli(args, out, err, desktop);
  }
  test::TempDir dir;
  std::ostringstream out, err;
  test::FakeDesktop desktop;
};

TEST_F(BuildCommandTest, WritesPagesAndReportsOnStdout) {
  // --set is applied in order: the later imageCols wins.
  EXPECT_EQ(Run(Args({"--set", "imageRows=1", "--set", "imageCols=1", "--set", "imageCols=2",
                      "--set", "openFirstPage=1"})),
            cli::kExitOk);
  EXPECT_EQ(out.str(), "2 pages were created using 3 images.\n");
  EXPECT_EQ(err.str(), "");
  EXPECT_TRUE(desktop.opened.empty());  // only --open opens
  EXPECT_FALSE(test::TempDir::Read(dir / "out/pg2.htm").empty());
  EXPECT_TRUE(test::TempDir::Read(dir / "out/pg3.htm").empty());
}

TEST_F(BuildCommandTest, OpenOpensTheFirstPageOrTheFrameset) {
  EXPECT_EQ(Run(Args({"--set", "startNumber=7", "--open"})), cli::kExitOk);
  EXPECT_EQ(desktop.opened, (std::vector<std::string>{dir / "out/pg7.htm"}));
  EXPECT_EQ(Run(Args({"--set", "galleryView=0", "--open"})), cli::kExitOk);
  EXPECT_EQ(desktop.opened.back(), dir / "out/pgF.htm");
}

TEST_F(BuildCommandTest, AStoppedBuildExitsOneWithItsMessageOnStderr) {
  struct Case {
    std::vector<std::string> extra;
    std::string err;
  };
  for (const Case& c : {Case{{"--set", "startFileName=", "--open"},
                             "ORV: You must give the starting HTM file name.\n"},
                        Case{{"--set", "imageRows=0"},
                             "Error: The number of rows and columns must be at least 1.\n"},
                        Case{{"--set", "thumbPrefix=zz"},
                             "ORV: No images files found in " + dir / "thumbs" + "\n"}}) {
    EXPECT_EQ(Run(Args(c.extra)), cli::kExitFailed);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), c.err);
  }
  EXPECT_TRUE(desktop.opened.empty());
}

TEST_F(BuildCommandTest, UsageErrorsExitTwo) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"build", "--set", "nosuch=1"},
           {"build", "--set", "typeJpg=maybe"},
           {"build", "--set", "noequals"},
           {"build", "--set", "a=1", "b=2"},  // one value per --set
           {"build", "--set"},
           {"build", "--bogus"},
           {"build", "--config", "/nonexistent/x.orv"},
           {"help", "nosuch"},
       }) {
    EXPECT_EQ(Run(args), cli::kExitUsage) << args.back();
    EXPECT_FALSE(err.str().empty()) << args.back();
    EXPECT_EQ(out.str(), "");
  }
  EXPECT_TRUE(test::TempDir::Read(dir / "out/pg1.htm").empty());
}

TEST_F(BuildCommandTest, HelpExplainsWithExamples) {
  EXPECT_EQ(Run({"help", "build"}), cli::kExitOk);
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
  for (const std::string& arg : Args({"--set", "pageTitle=It's \"mine\""})) {
    command += " '";
    for (char c : arg)
      command += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += "'";
  }
  command += " 2>" + dir / "err.txt";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buf[256];
  while (size_t n = fread(buf, 1, sizeof buf, pipe))
    output.append(buf, n);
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
