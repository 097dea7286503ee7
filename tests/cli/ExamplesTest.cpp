// Every example of the help, and so of the man page, typed into a shell as a user would type
// it: each command's examples in order, in a home folder of their own laid out as the examples
// take it. An example passes when it exits 0 and says nothing on stderr, so a build example
// passes only when every address of its pages names a file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "support/PhotoFixtures.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"

namespace orv {
namespace {

// The example lines of a help footer, a line ended by "\" joined with the next.
std::vector<std::string> Examples(const std::string& footer) {
  std::vector<std::string> examples;
  std::istringstream lines(footer);
  bool inExamples = false;
  std::string line;
  while (std::getline(lines, line)) {
    if (line == "Examples:" || line == "Example:") {
      inExamples = true;
    } else if (!inExamples || !line.starts_with("  ")) {
      inExamples = false;
    } else if (!examples.empty() && examples.back().ends_with("\\")) {
      examples.back().pop_back();
      examples.back() += line.substr(line.find_first_not_of(' '));
    } else {
      examples.push_back(line.substr(2));
    }
  }
  return examples;
}

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ~/photos holds a.jpg and b.jpg, ~/photos/holiday two photos; site/ a gallery's thumbnails
// and full-size images; holiday.orv and old.orv its settings. orv-cli and a quiet xdg-open
// come first on the PATH.
class ExampleHome {
 public:
  ExampleHome() {
    home.MakeDir("bin");
    std::filesystem::create_symlink(ORV_CLI_PATH, home / "bin/orv-cli");
    home.Write("bin/xdg-open", "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(home / "bin/xdg-open", std::filesystem::perms::owner_all);
    for (const char* name : {"beach.jpg", "dunes.jpg"}) {
      test::WritePhoto(home.MakeDir("photos/holiday") + "/" + name, {400, 300});
      std::filesystem::copy_file(home / ("photos/holiday/" + std::string(name)),
                                 home.MakeDir("site/images") + "/" + name);
    }
    test::WritePhoto(home / "photos/a.jpg", {300, 400});
    test::WritePhoto(home / "photos/b.jpg", {400, 300});
    EXPECT_EQ(Run("orv-cli thumbs photos/holiday --out site/thumbs --prefix tn_ > /dev/null"), 0);
    EXPECT_EQ(Run("orv-cli save holiday.orv --set outputDir=site --set thumbDir=site/thumbs "
                  "--set thumbPrefix=tn_ --set thumbWebPath=thumbs --set fullSizeWebPath=images "
                  "--set startFileName=gallery && cp holiday.orv old.orv"),
              0);
  }
  int Run(const std::string& command) const {
    return Shell("cd '" + home.path() + "' && HOME='" + home.path() + "' XDG_STATE_HOME='" +
                 home.path() + "/state' PATH='" + home.path() + "/bin':\"$PATH\" bash -c '" +
                 command + "'");
  }

  test::TempDir home;
};

TEST(Examples, EveryExampleOfTheHelpRunsCleanly) {
  std::ostringstream quiet;
  test::FakeDesktop desktop;
  cli::CliContext context{quiet, quiet, desktop};
  CLI::App app;
  cli::DescribeCommands(app, context);
  std::vector<std::pair<std::string, std::string>> footers = {{"orv-cli", app.get_footer()}};
  for (const CLI::App* command : app.get_subcommands({}))
    footers.emplace_back(command->get_name(), command->get_footer());
  for (const auto& [name, footer] : footers) {
    SCOPED_TRACE(name);
    if (footer.find("Example") != std::string::npos) {
      EXPECT_FALSE(Examples(footer).empty());  // the examples are where they are looked for
    }
    const ExampleHome home;
    for (const std::string& example : Examples(footer)) {
      ASSERT_EQ(example.find('\''), std::string::npos) << example;  // the shell quotes it whole
      SCOPED_TRACE(example);
      EXPECT_EQ(home.Run(example + " > /dev/null 2> err.txt"), 0);
      EXPECT_EQ(test::TempDir::Read(home.home / "err.txt"), "");
    }
  }
}

}  // namespace
}  // namespace orv
