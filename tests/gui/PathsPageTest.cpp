/*
 * Tests the paths page inside a main window, through its controls, with scripted file and folder
 * choosers. Typing, clicking a box or using a browse button is followed by a look at the field
 * text, the paths settings or the calls the choosers recorded. One field serves as thumbnails
 * folder or thumbnails file depending on a check box, so several tests first set that box to pick
 * the meaning. Chooser answers have to be assigned before the click that uses them.
 */
#include "gui/pages/LinksScriptsPage.h"
#include "gui/pages/PathsPage.h"

#include "gui/support/MainDialogFixture.h"
#include "gui/support/PageTestHelpers.h"

namespace orv::test {
namespace {

using gui::PathsPage;

class PathsPageTest : public MainDialogTest {
 protected:
  PathsPage* page() { return dialog->pathsPage(); }
  // A live reference, so a test can also plant a value here and have the page show it with
  // UpdateData(false).
  PathsSettings& paths() { return dialog->settings().paths; }
  QCheckBox* Box(int id) { return Control<QCheckBox>(page(), id); }
  QPushButton* Button(int id) { return Control<QPushButton>(page(), id); }
};

TEST_F(PathsPageTest, StartsWithTheDefaultsShown) {
  EXPECT_TRUE(Box(PathsPage::kTypeJpg)->isChecked());
  EXPECT_FALSE(Box(PathsPage::kTypeJpeg)->isChecked());
  EXPECT_TRUE(Box(PathsPage::kTypeGif)->isChecked());
  EXPECT_FALSE(Box(PathsPage::kUseThumbsFile)->isChecked());
  EXPECT_FALSE(Box(PathsPage::kOpenFirstPage)->isChecked());
  // Edit is for the thumbnails file, so it stays disabled while the box for using that file is
  // off.
  EXPECT_FALSE(Button(PathsPage::kEdit)->isEnabled());
}

TEST_F(PathsPageTest, ThePrefixTakesElevenBytes) {
  QLineEdit* prefix = Control<QLineEdit>(page(), PathsPage::kThumbPrefix);
  // The limit counts UTF-8 bytes: five accented letters take 10, a sixth would make 12 and is
  // refused, then a fits as the eleventh byte and b does not.
  TypeText(prefix, QString(11, QChar(0xE9)) + QStringLiteral("ab"));
  // Five two-byte letters and one more byte.
  EXPECT_EQ(prefix->text(), QString(5, QChar(0xE9)) + QStringLiteral("a"));
  // A longer prefix from a config file shows whole and can be edited down.
  paths().thumbPrefix = "tn_longer_than_11";
  page()->UpdateData(false);
  EXPECT_EQ(prefix->text().toStdString(), "tn_longer_than_11");
  // Moves the caret to the end without selecting, so Backspace removes one character. That leaves
  // 16 bytes; x brings it back to the 17 it was shown with, and y would exceed that and is
  // refused.
  prefix->end(false);
  QTest::keyClick(prefix, Qt::Key_Backspace);
  QTest::keyClicks(prefix, QStringLiteral("xy"));
  EXPECT_EQ(prefix->text().toStdString(), "tn_longer_than_1x");
}

TEST_F(PathsPageTest, SharedFieldKeepsWhatWasTypedForEachValue) {
  Type(page(), PathsPage::kThumbDirOrFile, "/pics/thumbs");
  // Switching stores the text under its old meaning and then shows the value for the new one, here
  // still empty.
  Box(PathsPage::kUseThumbsFile)->click();
  EXPECT_EQ(Text(page(), PathsPage::kThumbDirOrFile), "");
  EXPECT_TRUE(Button(PathsPage::kEdit)->isEnabled());
  EXPECT_TRUE(paths().useThumbsFile);
  EXPECT_EQ(paths().thumbDir, "/pics/thumbs");

  Type(page(), PathsPage::kThumbDirOrFile, "/pics/list.txt");
  Box(PathsPage::kUseThumbsFile)->click();
  EXPECT_EQ(Text(page(), PathsPage::kThumbDirOrFile), "/pics/thumbs");
  EXPECT_FALSE(Button(PathsPage::kEdit)->isEnabled());
  EXPECT_EQ(paths().thumbsFile, "/pics/list.txt");

  // A third switch proves that the file name was kept while the folder was on show.
  Box(PathsPage::kUseThumbsFile)->click();
  EXPECT_EQ(Text(page(), PathsPage::kThumbDirOrFile), "/pics/list.txt");
}

TEST_F(PathsPageTest, CheckBoxesKeepTheirFlagsCurrent) {
  // JPG starts on and JPEG off, so both directions are covered, and GIF, which is not clicked,
  // must stay on. The flags are read without any UpdateData call.
  Box(PathsPage::kTypeJpg)->click();
  Box(PathsPage::kTypeJpeg)->click();
  Box(PathsPage::kOpenFirstPage)->click();
  EXPECT_FALSE(paths().typeJpg);
  EXPECT_TRUE(paths().typeJpeg);
  EXPECT_TRUE(paths().typeGif);
  EXPECT_TRUE(paths().openFirstPage);
}

// One browse button with the field it fills, the chooser title it must use and the text expected
// afterwards.
struct FolderCase {
  int button;
  int field;
  const char* title;
  const char* shown;  // the field's text after choosing C:\inetpub\wwwroot\images
};

TEST_F(PathsPageTest, FolderButtonsFillTheirFieldsPlainOrAsWebPaths) {
  // The first two fields keep the chosen folder as it is. The two web path fields drop the drive
  // and its separator and turn backslashes into slashes, so C:\inetpub\wwwroot\images becomes
  // inetpub/wwwroot/images.
  const FolderCase cases[] = {
      {PathsPage::kOutputDirBrowse, PathsPage::kOutputDir, "Select HTM Folder",
       "C:\\inetpub\\wwwroot\\images"},
      {PathsPage::kThumbDirOrFileBrowse, PathsPage::kThumbDirOrFile, "Select Thumbnails Folder",
       "C:\\inetpub\\wwwroot\\images"},
      {PathsPage::kThumbWebPathBrowse, PathsPage::kThumbWebPath, "Select Thumbnails Web Path",
       "inetpub/wwwroot/images"},
      {PathsPage::kFullSizeWebPathBrowse, PathsPage::kFullSizeWebPath, "Select Image Web Path",
       "inetpub/wwwroot/images"},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.title);
    // A known text, so that a cancelled chooser which emptied the field would be noticed.
    Type(page(), c.field, "typed");
    choosers.folders = {std::nullopt};
    Click(page(), c.button);
    EXPECT_EQ(Text(page(), c.field), "typed") << "a cancelled browser changes nothing";
    choosers.folders = {"C:\\inetpub\\wwwroot\\images"};
    Click(page(), c.button);
    EXPECT_EQ(choosers.folderTitles.back(), c.title);
    EXPECT_EQ(Text(page(), c.field), c.shown);
  }
  // With the box for the thumbnails file off, the shared field stands for the folder, and the
  // choice has reached that setting too.
  EXPECT_EQ(paths().thumbDir, "C:\\inetpub\\wwwroot\\images");
}

TEST_F(PathsPageTest, FileButtonsChooseTheBackgroundImageAndTheThumbnailsFile) {
  choosers.files = {"/srv/www/images/bg.gif"};
  Click(page(), PathsPage::kBgImageBrowse);
  EXPECT_EQ(Text(page(), PathsPage::kBgImageWebPath), "/srv/www/images/bg.gif");
  EXPECT_FALSE(choosers.fileSpecs.back().save);

  // Gives the shared field its file meaning, so its browse button must now ask for a file; the
  // empty list of folder titles shows that no folder chooser was opened.
  Box(PathsPage::kUseThumbsFile)->click();
  choosers.files = {"/pics/my list.txt"};
  Click(page(), PathsPage::kThumbDirOrFileBrowse);
  EXPECT_TRUE(choosers.folderTitles.empty());
  EXPECT_EQ(choosers.fileSpecs.back().filter, "Text Files (*.txt)");
  EXPECT_FALSE(choosers.fileSpecs.back().save);
  EXPECT_EQ(Text(page(), PathsPage::kThumbDirOrFile), "/pics/my list.txt");
  EXPECT_EQ(paths().thumbsFile, "/pics/my list.txt");
}

TEST_F(PathsPageTest, EditOpensTheTypedThumbnailsFileAndNothingWhenEmpty) {
  // Needed first, because it enables the Edit button; the file name is still empty at this point.
  Box(PathsPage::kUseThumbsFile)->click();
  Click(page(), PathsPage::kEdit);
  EXPECT_TRUE(ranDialogs.empty());

  Type(page(), PathsPage::kThumbDirOrFile, dir / "list.txt");
  Click(page(), PathsPage::kEdit);
  // The fixture records the class name of each dialog run, so this also shows that the earlier
  // click with an empty field ran none.
  EXPECT_EQ(ranDialogs, (std::vector<std::string>{"orv::gui::ThumbnailsFileEditor"}));
  EXPECT_EQ(paths().thumbsFile, dir / "list.txt");
}

TEST_F(PathsPageTest, EnterAndEscapeInsideThePageLeaveEverythingOpen) {
  // The window has to be shown for the visibility checks to mean anything. Both are checked, since
  // a key could close the page alone or travel on to the window around it.
  dialog->show();
  QLineEdit* edit = Control<QLineEdit>(page(), PathsPage::kOutputDir);
  QTest::keyClick(edit, Qt::Key_Escape);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_TRUE(page()->isVisible());
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(PathsPageTest, PrefixFieldTakesNoTwelfthCharacter) {
  // Twelve one-byte letters are typed, and the last one, l, is refused.
  Type(page(), PathsPage::kThumbPrefix, "abcdefghijkl");
  EXPECT_EQ(Text(page(), PathsPage::kThumbPrefix), "abcdefghijk");
}

TEST_F(PathsPageTest, ChoosersOpenWhereTheirFieldsPoint) {
  const std::string site = dir.MakeDir("site");
  const std::string thumbs = dir.MakeDir("site/thumbs");
  Type(page(), PathsPage::kOutputDir, site);
  // This folder does not exist, so its chooser is expected to open in the nearest existing parent,
  // thumbs.
  Type(page(), PathsPage::kThumbDirOrFile, thumbs + "/not yet made");
  Type(page(), PathsPage::kThumbWebPath, "thumbs");
  Click(page(), PathsPage::kOutputDirBrowse);
  Click(page(), PathsPage::kThumbDirOrFileBrowse);
  Click(page(), PathsPage::kThumbWebPathBrowse);  // the web path seen from the pages
  Click(page(), PathsPage::kFullSizeWebPathBrowse);
  // One start per click, in click order. The web path thumbs is resolved against the output folder
  // and so also gives site/thumbs; the last field is empty and gives an empty start.
  EXPECT_EQ(choosers.folderStarts, (std::vector<std::string>{site, thumbs, thumbs, ""}));

  const std::string links = dir.Write("site/links.txt", "a\r\nb\r\n");
  Type(dialog->linksScriptsPage(), 1045, links);
  Click(dialog->linksScriptsPage(), 1076);
  ASSERT_EQ(choosers.fileSpecs.size(), 1u);
  // For a field that names an existing file, the start is the file itself, not its folder.
  EXPECT_EQ(choosers.fileSpecs[0].start, links);

  // Open Config opens at the current config file.
  choosers.files = {dir / "gallery.orv"};
  // Saving makes gallery.orv the current config file, and the open that follows must start there;
  // only its recorded start matters here.
  Run(gui::MainDialog::kSaveConfigAs);
  Run(gui::MainDialog::kOpenConfig);
  EXPECT_EQ(choosers.fileSpecs.back().start, dir / "gallery.orv");
}

}  // namespace
}  // namespace orv::test
