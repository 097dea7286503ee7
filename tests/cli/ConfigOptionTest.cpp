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

}  // namespace
}  // namespace orv
