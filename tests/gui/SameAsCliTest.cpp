/*
 * Builds the same gallery twice, once through the main dialog and once through the command line's
 * build command, and expects both output directories to hold the same file names with the same
 * bytes. Both runs read one config file saved beforehand. The paths reach the dialog by typing and
 * the command by --set, so a path setting changed on one side must be changed on the other. The
 * test runs once for each of the two views.
 */
#include <filesystem>
#include <map>
#include <sstream>

#include "cli/Cli.h"
#include "core/settings/ConfigFile.h"
#include "gui/pages/PathsPage.h"
#include "gui/support/MainDialogFixture.h"
#include "support/JournalFolder.h"

namespace orv::test {
namespace {

using gui::MainDialog;
using gui::PathsPage;

// Every file of a directory with its bytes.
std::map<std::string, std::string> Files(const std::string& directory) {
  // The map sorts by file name, so two directories compare equal whatever order directory_iterator
  // lists them in; that order is unspecified.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    files[entry.path().filename().string()] = TempDir::Read(entry.path().string());
  }
  return files;
}

class SameAsCliTest : public MainDialogTest, public ::testing::WithParamInterface<bool> {};

// The page settings come from a config file; the Paths tab is typed in as a user would.
TEST_P(SameAsCliTest, CreatePagesWritesWhatTheCommandLineBuildWrites) {
  const bool galleryView = GetParam();
  dir.Write("thumbs/tn_beach.jpg", "1");
  dir.Write("thumbs/tn_city.gif", "2");
  dir.Write("thumbs/tn_dunes.jpeg", "3");
  dir.Write("thumbs/tn_forest.jpg", "4");
  dir.Write("thumbs/notes.txt", "5");
  dir.Write("links.txt", "Home\nhttps://example.org/\n");
  dir.MakeDir("gui");
  dir.MakeDir("cli");

  GallerySettings page;
  page.pageSetup.startFileName = "holiday";
  page.pageSetup.pageTitle = "Holiday";
  page.pageSetup.headerText = "Our Holiday";
  page.pageSetup.pageLinksBelow = true;
  page.imageLayout.imageRows = "1";
  page.imageLayout.imageCols = "2";
  page.imageLayout.galleryView = galleryView;
  page.linksScripts.linksFile = dir / "links.txt";
  const std::string config = dir / "holiday.orv";
  ASSERT_TRUE(SaveConfigFile(page, config, messages));

  choosers.files = {config};
  // The chooser's answer is queued before the command runs, because the command takes it at once.
  // Opening the config also fills the Paths tab, so the typing has to come after it or be
  // overwritten.
  Run(MainDialog::kOpenConfig);
  PathsPage* paths = dialog->pathsPage();
  Type(paths, PathsPage::kOutputDir, dir / "gui");
  Type(paths, PathsPage::kThumbDirOrFile, dir / "thumbs");
  Type(paths, PathsPage::kThumbWebPath, "thumbs");
  Type(paths, PathsPage::kFullSizeWebPath, "../images");
  Type(paths, PathsPage::kThumbPrefix, "tn_");
  // A click toggles the box. It matches typeJpeg=1 in the build command because the setting starts
  // off.
  Control<QCheckBox>(paths, PathsPage::kTypeJpeg)->click();
  Click(dialog.get(), MainDialog::kCreatePages);
  ASSERT_EQ(messages.shown.size(), 1u) << messages.shown[0].text;

  std::ostringstream out, err;
  FakeDesktop cliDesktop;
  const int status =
      cli::RunCli({"build", "--config", config, "--set", "outputDir=" + (dir / "cli"), "--set",
                   "thumbDir=" + (dir / "thumbs"), "--set", "thumbWebPath=thumbs", "--set",
                   "fullSizeWebPath=../images", "--set", "thumbPrefix=tn_", "--set", "typeJpeg=1"},
                  out, err, cliDesktop, test::TestJournalDir());
  ASSERT_EQ(status, cli::kExitOk) << err.str();

  const auto written = Files(dir / "gui");
  // The count keeps the comparison below from passing on two empty directories.
  EXPECT_EQ(written.size(), galleryView ? 2u : 6u);
  EXPECT_EQ(written, Files(dir / "cli"));
  // at() would throw on a missing page; an empty text makes the two checks below fail instead.
  const std::string first = written.count("holiday1.htm") ? written.at("holiday1.htm") : "";
  // The thumbnail tn_beach.jpg gets the thumbnail web path in front, while the full-size name
  // loses the prefix tn_: ../images/beach.jpg.
  EXPECT_NE(first.find("thumbs/tn_beach.jpg"), std::string::npos);
  EXPECT_NE(first.find("../images/beach.jpg"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Views, SameAsCliTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "GalleryView" : "FrameView"; });

}  // namespace
}  // namespace orv::test
