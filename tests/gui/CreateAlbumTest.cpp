// Create Pages in Album View: the run in its own window with its progress, the report with the
// question whether to open the site, and the refusals before anything is written.
// The photo fixtures include glib, which must come before Qt's "signals".
#include "support/PhotoFixtures.h"

#include <gtest/gtest.h>

#include <QProgressBar>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "gui/pages/ImageLayoutPage.h"
#include "gui/pages/PathsPage.h"
#include "gui/support/MainDialogFixture.h"
#include "gui/tools/AlbumRunDialog.h"

namespace orv::test {
namespace {

class CreateAlbumTest : public MainDialogTest {
 protected:
  CreateAlbumTest() : photos(dir.MakeDir("photos")) {
    std::filesystem::create_directories(photos + "/sub");
    WritePhoto(photos + "/a.jpg", {200, 150});
    WritePhoto(photos + "/sub/b.jpg", {150, 200});
    Type(dialog->pathsPage(), gui::PathsPage::kPhotosDir, photos);
    Type(dialog->pathsPage(), gui::PathsPage::kOutputDir, dir / "site");
    // The Image Layout tab is not in front: its button is clicked as a key press would.
    Control<QRadioButton>(dialog->imageLayoutPage(), gui::ImageLayoutPage::kAlbumView)->click();
  }
  // Lets the run end inside its window, as the modal loop would.
  void WaitForTheRun() {
    onDialog = [this](QDialog& d) {
      auto& run = static_cast<gui::AlbumRunDialog&>(d);
      ASSERT_TRUE(QTest::qWaitFor([&] { return !run.IsRunning(); }, 30000));
      progressAtEnd = Control<QProgressBar>(&d, gui::AlbumRunDialog::kProgress)->value();
    };
  }
  std::string photos;
  int progressAtEnd = -1;
};

TEST_F(CreateAlbumTest, MakesTheSiteThenOffersToOpenIt) {
  WaitForTheRun();
  Click(dialog.get(), gui::MainDialog::kCreatePages);
  EXPECT_EQ(ranDialogs, std::vector<std::string>{"orv::gui::AlbumRunDialog"});
  EXPECT_EQ(progressAtEnd, 2);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "2 photos published, 0 failed.\n\nOpen the site?");
  EXPECT_EQ(messages.shown[0].kind, MessageKind::Question);
  EXPECT_EQ(desktop.opened, std::vector<std::string>{dir / "site/index.html"});
  EXPECT_TRUE(std::filesystem::exists(dir / "site/sub/index.html"));
  // The classic choice is kept under the album's.
  EXPECT_TRUE(dialog->settings().imageLayout.galleryView);

  messages.answers = {MessageAnswer::No};
  Click(dialog.get(), gui::MainDialog::kCreatePages);
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[1].text,
            "2 photos published, 0 failed.\nNothing changed: every image and page was up to "
            "date.\n\nOpen the site?");
  EXPECT_EQ(desktop.opened.size(), 1u);
}

TEST_F(CreateAlbumTest, AnOutputFolderInsideThePhotosIsRefusedBeforeAnyRun) {
  Type(dialog->pathsPage(), gui::PathsPage::kOutputDir, photos + "/site");
  Click(dialog.get(), gui::MainDialog::kCreatePages);
  EXPECT_TRUE(ranDialogs.empty());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(messages.shown[0].text.find("is inside the photos folder"), std::string::npos);
  EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
  EXPECT_FALSE(std::filesystem::exists(photos + "/site"));
}

}  // namespace
}  // namespace orv::test
