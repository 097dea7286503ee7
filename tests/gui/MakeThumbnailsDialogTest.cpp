// libvips (through GLib) names a member "signals", which Qt defines as a macro: first.
#include "support/PhotoFixtures.h"

#include "gui/tools/MakeThumbnailsDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <memory>
#include <set>

#include "core/imaging/ImageHeader.h"
#include "core/imaging/PhotoManifest.h"
#include "gui/pages/ImageLayoutPage.h"
#include "gui/pages/PathsPage.h"
#include "gui/support/EventsUntil.h"
#include "gui/support/FakeChoosers.h"
#include "gui/support/ListRows.h"
#include "gui/support/MainDialogFixture.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"

namespace orv {
namespace {

using gui::MakeThumbnailsDialog;

// Runs the thumbnail dialog on its own, with photos in a temporary directory. Open shows it with
// given start values, the clicks go to its real buttons, and WaitForEnd handles events until the
// run is over. What "use in paths" hands over lands in usedInPaths, as no main window is there to
// take it.
class MakeThumbnailsDialogTest : public ::testing::Test {
 protected:
  // Only photos is created. thumbs is just a path, so a run has to make that folder itself. Both
  // need dir, which is declared before them.
  MakeThumbnailsDialogTest() : photos(dir.MakeDir("photos")), thumbs(dir / "thumbs") {}

  void Open(const MakeThumbnailsDialog::Values& values) {
    dialog = std::make_unique<MakeThumbnailsDialog>(
        messages, choosers, values, [this](const std::string& d, const std::string& p) {
          usedInPaths = {d, p};
        });
    dialog->show();
    QApplication::processEvents();
  }
  template <typename W>
  W* Find(int id) {
    W* w = dialog->findChild<W*>(QString::number(id));
    // Names the missing id, which tells more than the null pointer returned after it.
    EXPECT_NE(w, nullptr) << id;
    return w;
  }
  // A real mouse click, which a disabled button ignores, so a click that works also shows that the
  // button was enabled.
  void Click(int id) { QTest::mouseClick(Find<QPushButton>(id), Qt::LeftButton); }
  void WaitForEnd() {
    // The events have to be handled while waiting, or the dialog would not learn that its run has
    // ended.
    test::HandleEventsUntil([&] { return !dialog->IsRunning(); });
  }

  test::TempDir dir;
  std::string photos;
  std::string thumbs;
  test::RecordingMessages messages;
  test::FakeChoosers choosers;
  std::pair<std::string, std::string> usedInPaths;
  // Declared last and so destroyed first, before the messages and choosers it was given.
  std::unique_ptr<MakeThumbnailsDialog> dialog;
};

TEST_F(MakeThumbnailsDialogTest, MakesTheThumbnailsListsFailuresAndHandsThePathsOn) {
  test::WritePhoto(photos + "/a.jpg", {400, 300});
  test::WritePhoto(photos + "/b.webp", {400, 300});
  // Named like a photo, so the run takes it up and fails on its content.
  dir.Write("photos/broken.jpg", "not a photo");
  Open({"", "", "tn_", "100", "100"});
  // Used up in the order of the two clicks below: first the photos, then the thumbnails.
  choosers.folders = {photos, thumbs};
  Click(MakeThumbnailsDialog::kPhotosBrowse);
  Click(MakeThumbnailsDialog::kThumbBrowse);
  EXPECT_EQ(Find<QLineEdit>(MakeThumbnailsDialog::kPhotosDir)->text().toStdString(), photos);
  EXPECT_FALSE(Find<QPushButton>(MakeThumbnailsDialog::kUseInPaths)->isEnabled());

  Click(MakeThumbnailsDialog::kStart);
  // No events have been handled since the click, so the run goes on beside the dialog, whose
  // fields and Close button are locked meanwhile.
  EXPECT_TRUE(dialog->IsRunning());
  EXPECT_FALSE(Find<QPushButton>(MakeThumbnailsDialog::kClose)->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>(MakeThumbnailsDialog::kThumbDir)->isEnabled());
  WaitForEnd();

  EXPECT_TRUE(messages.shown.empty());
  // 400 × 300 has to fit into 100 × 100: the width needs a quarter, which makes the height 75.
  EXPECT_EQ(ReadImageSize(thumbs + "/tn_a.jpg"), (ImageSize{100, 75}));
  QProgressBar* progress = Find<QProgressBar>(MakeThumbnailsDialog::kProgress);
  // A failed photo counts as done too: two made and one failed give 3 of 3.
  EXPECT_EQ(progress->value(), 3);
  EXPECT_EQ(progress->text(), QStringLiteral("3 / 3"));
  EXPECT_EQ(Find<QLabel>(MakeThumbnailsDialog::kSummary)->text(),
            QStringLiteral("2 thumbnails made, 0 up to date, 1 failed."));
  const QStringList failures = test::Rows(Find<QListWidget>(MakeThumbnailsDialog::kFailures));
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures[0].startsWith(QStringLiteral("broken.jpg: "))) << failures[0].toStdString();
  // The grid shows each thumbnail made, small, named by its file (a WebP photo's is a WebP).
  QListWidget* made = Find<QListWidget>(MakeThumbnailsDialog::kMade);
  ASSERT_EQ(made->count(), 2);
  // A set, so that the order in which the thumbnails reach the grid does not matter.
  std::set<std::string> shown;
  for (int i = 0; i < made->count(); ++i) {
    shown.insert(made->item(i)->toolTip().toStdString());
    const QSize icon = made->item(i)->icon().actualSize(made->iconSize());
    EXPECT_EQ(icon.width(), made->iconSize().width()) << "a 100x75 thumbnail fills the width";
  }
  EXPECT_EQ(shown, (std::set<std::string>{"tn_a.jpg", "tn_b.webp"}));
  EXPECT_TRUE(Find<QLineEdit>(MakeThumbnailsDialog::kThumbDir)->isEnabled());

  Click(MakeThumbnailsDialog::kUseInPaths);
  EXPECT_EQ(usedInPaths, std::make_pair(thumbs, std::string("tn_")));

  // Again: the good ones are up to date, unless made again.
  Click(MakeThumbnailsDialog::kStart);
  WaitForEnd();
  EXPECT_EQ(Find<QLabel>(MakeThumbnailsDialog::kSummary)->text(),
            QStringLiteral("0 thumbnails made, 2 up to date, 1 failed."));
  EXPECT_EQ(made->count(), 0) << "a new run starts an empty grid";
  // Makes the thumbnails again although they are up to date, so the count goes from 0 back to 2.
  Find<QCheckBox>(MakeThumbnailsDialog::kForce)->setChecked(true);
  Click(MakeThumbnailsDialog::kStart);
  WaitForEnd();
  EXPECT_EQ(dialog->lastResult().made, 2u);
}

TEST_F(MakeThumbnailsDialogTest, ALargerPhotoThanTheLimitIsListedWithTheWayToRaiseIt) {
  // 1200 × 1000 is 1.2 million pixels: over a limit of 1 megapixel and under the 2 set further
  // down.
  test::WritePhoto(photos + "/big.jpg", {1200, 1000});
  // The values not given here keep their defaults, which is where the "100" below comes from.
  Open({photos, thumbs, "tn_"});
  QLineEdit* largest = Find<QLineEdit>(MakeThumbnailsDialog::kMaxMegapixels);
  EXPECT_EQ(largest->text(), QStringLiteral("100"));
  largest->setText(QStringLiteral("1"));
  Click(MakeThumbnailsDialog::kStart);
  WaitForEnd();
  EXPECT_EQ(test::Rows(Find<QListWidget>(MakeThumbnailsDialog::kFailures)),
            QStringList{QStringLiteral(
                "big.jpg: 1200 × 1000 is over the 1-megapixel limit; raise the largest photo")});
  largest->setText(QStringLiteral("2"));
  Click(MakeThumbnailsDialog::kStart);
  WaitForEnd();
  EXPECT_EQ(dialog->lastResult().made, 1u);
}

TEST_F(MakeThumbnailsDialogTest, StopEndsTheRunAndTheDialogStaysOpenMeanwhile) {
  // Enough work for the run to be still going when it is stopped; with a few photos it could
  // finish first, and nothing would be left to stop.
  for (int i = 0; i < 40; ++i)
    test::WritePhoto(photos + "/p" + std::to_string(i) + ".jpg", {600, 400});
  Open({photos, thumbs, "tn_"});
  Click(MakeThumbnailsDialog::kStart);
  // Neither Escape nor the close box closes the dialog during a run: both stop it.
  dialog->reject();
  dialog->close();
  // Still open both right after the two attempts and once the run has ended: a stop does not turn
  // into a delayed close.
  EXPECT_TRUE(dialog->isVisible());
  WaitForEnd();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->lastResult().stopped);
  EXPECT_LT(dialog->lastResult().made, 40u);
  // Only whole thumbnails, under their own names (beside the run's manifest).
  size_t files = 0;
  // A stop before the first thumbnail may leave no folder at all, which is fine as long as made is
  // 0.
  if (std::filesystem::exists(thumbs)) {
    for (const auto& entry : std::filesystem::directory_iterator(thumbs)) {
      if (entry.path().filename() == kManifestName)
        continue;
      ++files;
      // 600 × 400 at one fifth, within the default limits, since Open was given none. A
      // half-written file would fail here.
      EXPECT_EQ(ReadImageSize(entry.path().string()), (ImageSize{120, 80})) << entry.path();
    }
  }
  // A leftover under a temporary name would make the two counts differ.
  EXPECT_EQ(files, dialog->lastResult().made);
  // With the run over, Close works again.
  Click(MakeThumbnailsDialog::kClose);
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(MakeThumbnailsDialogTest, AMissingFolderIsAskedForAndTheFocusGoesToItsField) {
  // Each case leaves one folder empty and names the field that should then get the focus.
  const std::pair<MakeThumbnailsDialog::Values, int> cases[] = {
      {{"", thumbs, "tn_"}, MakeThumbnailsDialog::kPhotosDir},
      {{photos, "", "tn_"}, MakeThumbnailsDialog::kThumbDir},
  };
  for (const auto& [values, field] : cases) {
    SCOPED_TRACE(field);
    messages.shown.clear();
    Open(values);
    dialog->activateWindow();
    // QApplication::focusWidget is null while no window of the program is active, so the check
    // below needs this wait.
    test::HandleEventsUntil([&] { return dialog->isActiveWindow(); });
    Click(MakeThumbnailsDialog::kStart);
    EXPECT_FALSE(dialog->IsRunning());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Error");
    EXPECT_EQ(QApplication::focusWidget(), Find<QLineEdit>(field));
  }
}

TEST_F(MakeThumbnailsDialogTest, RefusesToWriteOverThePhotos) {
  test::WritePhoto(photos + "/a.jpg", {400, 300});
  // Without a prefix, a.jpg would be written onto itself. The trailing slash makes the two texts
  // differ, so the check has to compare the folders they mean.
  Open({photos, photos + "/", ""});
  Click(MakeThumbnailsDialog::kStart);
  EXPECT_FALSE(dialog->IsRunning());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(messages.shown[0].text.find("would replace the photos"), std::string::npos);
  // Only a.jpg is there: the refusal comes before anything is written, the manifest included.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(photos), {}), 1);
}

// Uses the main window's fixture, because the command reads its start values from the pages and
// writes the result back to them.
class MakeThumbnailsCommandTest : public test::MainDialogTest {};

TEST_F(MakeThumbnailsCommandTest, StartsFromThePagesAndPutsTheResultIntoThePathsPage) {
  const std::string photos = dir.MakeDir("photos");
  test::WritePhoto(photos + "/a.jpg", {400, 300});
  gui::PathsPage* paths = dialog->pathsPage();
  Type(paths, gui::PathsPage::kThumbDirOrFile, dir / "old-thumbs");
  Type(paths, gui::PathsPage::kThumbPrefix, "tn_");
  // These two edits give the largest width and height, which the dialog is expected to start with.
  Type(dialog->imageLayoutPage(), 1034, "90");
  Type(dialog->imageLayoutPage(), 1035, "60");

  bool ran = false;
  // Called with the dialog that the command opens. Run returns only after it, so the checks below
  // see the finished result.
  onDialog = [&](QDialog& d) {
    ran = true;
    auto text = [&](int id) { return Text(&d, id); };
    EXPECT_EQ(d.objectName(), QStringLiteral("140"));
    EXPECT_EQ(text(MakeThumbnailsDialog::kThumbDir), dir / "old-thumbs");
    EXPECT_EQ(text(MakeThumbnailsDialog::kPrefix), "tn_");
    EXPECT_EQ(text(MakeThumbnailsDialog::kMaxWidth), "90");
    EXPECT_EQ(text(MakeThumbnailsDialog::kMaxHeight), "60");
    Type(&d, MakeThumbnailsDialog::kPhotosDir, photos);
    Type(&d, MakeThumbnailsDialog::kThumbDir, dir / "new-thumbs");
    Type(&d, MakeThumbnailsDialog::kPrefix, "small_");
    Click(&d, MakeThumbnailsDialog::kStart);
    auto& tool = static_cast<MakeThumbnailsDialog&>(d);
    // The paths can be handed over only after the run, so the callback waits here before its last
    // click.
    test::HandleEventsUntil([&] { return !tool.IsRunning(); });
    Click(&d, MakeThumbnailsDialog::kUseInPaths);
  };
  Run(gui::MainDialog::kMakeThumbnails);
  // The checks in the callback count only if it was called at all.
  EXPECT_TRUE(ran);
  // 400 × 300 into 90 × 60: the height allows one fifth and the width a little more, so the height
  // decides and the result is 80 × 60.
  EXPECT_EQ(ReadImageSize(dir / "new-thumbs/small_a.jpg"), (ImageSize{80, 60}));
  EXPECT_EQ(Text(paths, gui::PathsPage::kThumbDirOrFile), dir / "new-thumbs");
  EXPECT_EQ(Text(paths, gui::PathsPage::kThumbPrefix), "small_");
  // The new folder has to reach the settings too, not just the text in the page.
  EXPECT_EQ(dialog->settings().paths.thumbDir, dir / "new-thumbs");
}

}  // namespace
}  // namespace orv
