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
                           "EXIT STATUS", "EXAMPLES", "orv-cli save - --config -", "ENVIRONMENT",
                           "XDG_STATE_HOME", "XDG_CONFIG_HOME", "TERM", "NO_COLOR"})
    EXPECT_NE(text.find(word), std::string::npos) << word;
  if (!std::string(ORV_MAN_PAGE).empty()) {
    const auto [shown, desktop] =
        Capture(std::string("mandoc -T utf8 '") + ORV_MAN_PAGE + "' | sed 's/.\\x08//g'");
    EXPECT_EQ(shown, 0);
    for (const char* word : {"ENVIRONMENT", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
      EXPECT_NE(desktop.find(word), std::string::npos) << word;
  }
}

// Each case runs twice: with bash-completion's helpers loaded, as an interactive shell has
// them, and without.
TEST(Docs, BashCompletesCommandsOptionsSettingsFilesAndFolders) {
  test::TempDir dir;
  dir.Write("holiday.orv", "");
  dir.Write("photos/a.jpg", "");
  dir.Write("my photos/b.jpg", "");
  dir.Write("rn/x.jpg", "");
  dir.Write("rn/xy.png", "");
  dir.MakeDir("rn/xdir");
  dir.Write("x-here.txt", "");
  struct Case {
    std::string words;       // the command line so far; the last word is being completed
    std::string replies;     // sorted
    bool onlyThese = false;  // bash's own completion must not follow an empty reply
  };
  const Case cases[] = {
      {"orv-cli ''", "album build help rename save settings thumbs", true},
      {"orv-cli re", "rename", true},
      {"orv-cli --v", "--version"},
      {"orv-cli build --", "--config --help --open --set", true},
      {"orv-cli build --set imageR", "imageRows=", true},
      {"orv-cli settings --set imageRows = 3 --set page",
       "pageBgColour= pageLinksAbove= pageLinksBelow= pageTitle=", true},
      {"orv-cli build --set imageRows = ''", "", true},
      {"orv-cli rename photos --at b", "beginning", true},
      {"orv-cli rename photos --sort ''", "date name size", true},
      {"orv-cli rename ph", "photos"},
      {"orv-cli thumbs pho", "photos"},
      {"orv-cli thumbs photos --out ''", "my photos photos rn"},
      {"orv-cli thumbs photos --p", "--prefix", true},
      {"orv-cli thumbs photos --size ''", "", true},
      {"orv-cli thumbs photos --quality ''", "", true},
      // The files of DIR, as rename takes them, not those of the working folder.
      {"orv-cli rename rn x", "x.jpg xy.png", true},
      {"orv-cli rename \"'my photos'\" --new-name a ''", "b.jpg", true},
      {"orv-cli rename rn --new-name ''", "", true},
      {"orv-cli save --set imageRows = 3 hol", "holiday.orv"},
      {"orv-cli build --config hol", "holiday.orv"},
      {"orv-cli help s", "save settings", true},
      // No word ORV knows: the shell completes it as any other.
      {"orv-cli rename rn --undo ''", ""},
      {"orv-cli bogus ''", ""},
  };
  std::string script =
      "cd '" + dir.path() +
      "'\n"
      "compopt() { OPTS+=\" $*\"; }\n"
      "c() {\n"
      "  COMP_WORDS=(\"$@\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=(); OPTS=''\n"
      "  _orv_cli\n"
      "  printf '%s' \"$(printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort | paste -sd' ')\"\n"
      "  [[ $OPTS == *'+o default'* ]] && printf ' (only these)'\n"
      "  echo\n"
      "}\n";
  std::string calls, expected;
  for (const Case& c : cases) {
    calls += "c " + c.words + "\n";
    expected += c.replies + (c.onlyThese ? " (only these)" : "") + "\n";
  }
  const std::string helpers = "/usr/share/bash-completion/bash_completion";
  ASSERT_TRUE(PathExists(helpers)) << "bash-completion is not installed";
  script += "source '" ORV_CLI_COMPLETION "'\n" + calls + "complete -p orv-cli\n";
  script += "source '" + helpers + "'\ndeclare -F _filedir >/dev/null || echo 'no _filedir'\n";
  script += "source '" ORV_CLI_COMPLETION "'\n" + calls;
  dir.Write("complete.sh", script);
  const auto [status, output] = Capture("bash --norc '" + dir / "complete.sh" + "'");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(output, expected + "complete -o default -F _orv_cli orv-cli\n" + expected);
}

}  // namespace
}  // namespace orv
