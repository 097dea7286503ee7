// The installed documentation of the command line: man pages that lint clean and a bash
// completion that completes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/FileSystem.h"
#include "support/TempDir.h"

namespace orv {
namespace {

// Runs a shell command and returns its status and everything it printed (stdout and stderr).
std::pair<int, std::string> Capture(const std::string& command) {
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr)
    return {-1, ""};
  std::string output;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, n);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(Docs, ManPagesLintClean) {
  std::vector<std::string> pages = {ORV_CLI_MAN_PAGE};
  // The desktop program's page exists where the desktop program is built.
  if (!std::string(ORV_MAN_PAGE).empty())
    pages.push_back(ORV_MAN_PAGE);
  for (const std::string& page : pages) {
    ASSERT_TRUE(PathExists(page)) << page;
    const auto [status, output] = Capture("mandoc -T lint -W style '" + page + "'");
    EXPECT_EQ(status, 0) << page;
    EXPECT_EQ(output, "") << page;
  }
  // Every command and every option of rename is in the page, as the reader sees it.
  const auto [status, text] =
      Capture(std::string("mandoc -T utf8 '") + ORV_CLI_MAN_PAGE + "' | sed 's/.\\x08//g'");
  EXPECT_EQ(status, 0);
  for (const char* word : {"orv-cli build", "orv-cli rename", "--null", "--quiet", "--config FILE",
                           "EXIT STATUS", "EXAMPLES", "orv-cli save - --config -"})
    EXPECT_NE(text.find(word), std::string::npos) << word;
}

TEST(Docs, BashCompletesCommandsOptionsAndSettings) {
  test::TempDir dir;
  dir.Write("holiday.orv", "");
  dir.Write("photos/a.jpg", "");
  struct Case {
    std::string words;  // the command line so far; the last word is being completed
    std::string replies;
  };
  const Case cases[] = {
      {"orv-cli ''", "build settings help save rename thumbs album"},
      {"orv-cli re", "rename"},
      {"orv-cli --v", "--version"},
      {"orv-cli build --", "--help --config --set --open"},
      {"orv-cli build --set imageR", "imageRows="},
      {"orv-cli settings --set imageRows = 3 --set page",
       "pageTitle= pageBgColour= pageLinksAbove= "
       "pageLinksBelow="},
      {"orv-cli build --set imageRows = ''", ""},
      {"orv-cli rename photos --at b", "beginning"},
      {"orv-cli rename photos --sort ''", "name date size"},
      {"orv-cli rename ph", "photos"},
      {"orv-cli thumbs photos --p", "--prefix"},
      {"orv-cli save --set imageRows = 3 hol", "holiday.orv"},
      {"orv-cli build --config hol", "holiday.orv"},
      {"orv-cli help s", "settings save"},
      {"orv-cli bogus ''", ""},
  };
  std::string script = "cd '" + dir.path() + "' && source '" ORV_CLI_COMPLETION "'\n";
  script +=
      "c() { COMP_WORDS=(\"$@\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=(); "
      "_orv_cli; echo \"${COMPREPLY[*]}\"; }\n";
  std::string expected;
  for (const Case& c : cases) {
    script += "c " + c.words + "\n";
    expected += c.replies + "\n";
  }
  dir.Write("complete.sh", script);
  const auto [status, output] = Capture("bash --norc '" + dir / "complete.sh" + "'");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(output, expected);
}

}  // namespace
}  // namespace orv
