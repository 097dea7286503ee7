/*
 * Prints the settings through the settings command and checks the order, the values and the
 * refusal of an unknown name.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/Cli.h"
#include "core/settings/SettingsTable.h"
#include "support/JournalFolder.h"
#include "support/RecordingMessages.h"

namespace orv {
namespace {

// The line end after the last line adds no empty entry, so the count can be compared with the
// number of settings.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

TEST(SettingsCommand, PrintsEverySettingInTableOrder) {
  std::ostringstream out, err;
  test::FakeDesktop desktop;
  // imageRows is set twice to show that the later value wins.
  ASSERT_EQ(
      cli::RunCli({"settings", "--set", "extraText=a\\\\b\\nc", "--set", "typeGif=off", "--set",
                   "hrColour=ff00aa", "--set", "imageRows=3", "--set", "imageRows=2"},
                  out, err, desktop, test::TestJournalDir()),
      cli::kExitOk);
  EXPECT_EQ(err.str(), "");
  const std::vector<std::string> lines = Lines(out.str());
  const auto all = AllSettings();
  // Must stop the test on a mismatch, as the loop indexes both lists by the same number.
  ASSERT_EQ(lines.size(), all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(lines[i].substr(0, lines[i].find('=')), all[i].name);
  }
  auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  // The backslash and the line break are escaped again on output, which keeps one setting to one
  // line.
  EXPECT_TRUE(has("extraText=a\\\\b\\nc"));
  EXPECT_TRUE(has("typeGif=0"));
  EXPECT_TRUE(has("typeJpg=1"));
  EXPECT_TRUE(has("imageRows=2"));
  EXPECT_TRUE(has("headerFontFace=Times New Roman"));
  EXPECT_TRUE(has("startNumber=1"));
  // An empty value still prints its name and "=".
  EXPECT_EQ(lines[0], "outputDir=");
}

TEST(SettingsCommand, UnknownNameIsAUsageError) {
  std::ostringstream out, err;
  test::FakeDesktop desktop;
  EXPECT_EQ(cli::RunCli({"settings", "--set", "rows=3"}, out, err, desktop, test::TestJournalDir()),
            cli::kExitUsage);
  EXPECT_NE(err.str().find("\"rows\""), std::string::npos);
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace orv
