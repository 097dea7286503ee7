#include <gtest/gtest.h>

#include <sstream>

#include "cli/SettingsOptions.h"
#include "core/settings/ConfigFile.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"

namespace orv {
namespace {

using test::TempDir;

TEST(ConfigOption, LoadsTheFileBeforeTheSets) {
  TempDir dir;
  GallerySettings saved;
  saved.paths.thumbDir = "/thumbs";
  saved.pageSetup.pageLinksAbove = false;
  saved.pageSetup.pageLinksBelow = true;
  saved.linksScripts.linksWidth = "80";
  test::RecordingMessages messages;
  const std::string config = dir / "g.orv";
  ASSERT_TRUE(SaveConfigFile(saved, config, messages));

  std::ostringstream out, err;
  test::FakeDesktop desktop;
  cli::CliContext context{out, err, desktop};
  GallerySettings settings;
  ASSERT_TRUE(cli::ResolveSettings({config, {"linksWidth=90"}}, settings, context));
  EXPECT_EQ(settings.paths.thumbDir, "/thumbs");
  EXPECT_FALSE(settings.pageSetup.pageLinksAbove);
  EXPECT_EQ(settings.linksScripts.linksWidth, "90");
  EXPECT_EQ(err.str(), "");

  // A file that leaves both page-link rows off gets the page-links message on stderr.
  const std::string empty = dir.Write("empty.orv", "");
  ASSERT_TRUE(cli::ResolveSettings({empty, {}}, settings, context));
  EXPECT_TRUE(settings.pageSetup.pageLinksAbove);
  EXPECT_EQ(err.str(),
            "Information: You must check where you want the page links to\nbe located, Above or "
            "Below the images.\n");
}

std::string RunCapturingOut(const std::vector<std::string>& args, int expectedCode = 0) {
  std::ostringstream out, err;
  test::FakeDesktop desktop;
  EXPECT_EQ(cli::RunCli(args, out, err, desktop), expectedCode) << err.str();
  return out.str();
}

TEST(ConfigOption, SettingsPrintsWhatASavedFileHolds) {
  TempDir dir;
  const std::string config = dir / "g.orv";
  const std::vector<std::string> sets{
      "--set", "outputDir=/srv/gallery",   "--set", "extraText=two\\nlines",
      "--set", "headerPadding=300",        "--set", "galleryView=off",
      "--set", "imageCellBgColour=a0b0c0", "--set", "headerFontSize=3"};
  std::vector<std::string> save{"save", config};
  save.insert(save.end(), sets.begin(), sets.end());
  RunCapturingOut(save);

  std::vector<std::string> direct{"settings"};
  direct.insert(direct.end(), sets.begin(), sets.end());
  std::string expected = RunCapturingOut(direct);
  // The stored byte of 300 is 44.
  const std::string padding = "\nheaderPadding=300\n";
  const size_t at = expected.find(padding);
  ASSERT_NE(at, std::string::npos);
  expected.replace(at, padding.size(), "\nheaderPadding=44\n");

  EXPECT_EQ(RunCapturingOut({"settings", "--config", config}), expected);
  EXPECT_EQ(RunCapturingOut({"settings", "--config", dir / "missing.orv"}, cli::kExitUsage), "");
}

}  // namespace
}  // namespace orv
