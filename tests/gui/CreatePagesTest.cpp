/*
 * Drives the main dialog's "Create Pages" and "Open in Browser" buttons as a user would, by typing
 * into fields and clicking. Each test fills the tabs, starts the build and then checks what came
 * of it: the recorded messages, the tab in front, the focused widget, the settings, the files on
 * disk and the pages handed to the desktop. The message recorder and the fake desktop gather
 * entries across builds, so a test that builds more than once clears them or counts on from
 * before.
 */
#include <QApplication>
#include <QCursor>
#include <QRadioButton>
#include <QTabWidget>
#include <filesystem>
#include <optional>

#include "gui/pages/ImageLayoutPage.h"
#include "gui/pages/PageSetupPage.h"
#include "gui/pages/PathsPage.h"
#include "gui/support/MainDialogFixture.h"

namespace orv::test {
namespace {

using gui::MainDialog;
using gui::PathsPage;

// Adds short cuts for the controls used here. They go through the fixture's current dialog on each
// call, so they stay right after a test has called CreateDialog() again.
class CreatePagesTest : public MainDialogTest {
 protected:
  // The visibility checks need a shown window: a page inside a hidden dialog never counts as
  // visible, even when its tab is in front.
  CreatePagesTest() { dialog->show(); }
  PathsPage* page() { return dialog->pathsPage(); }
  QCheckBox* Box(int id) { return Control<QCheckBox>(page(), id); }
  int CurrentTab() {
    return dialog->findChild<QTabWidget*>(QStringLiteral("1023"))->currentIndex();
  }
  // Asks the dialog which of its children has the focus, not the application, so the answer does
  // not depend on the test window being the active one.
  QWidget* Focus() { return dialog->focusWidget(); }
  void CreatePages() { Click(dialog.get(), MainDialog::kCreatePages); }
  void SetStartFileName(const std::string& name) { Type(dialog->pageSetupPage(), 1010, name); }
};

// One way to fill the Paths tab wrongly, with the message box it must lead to and the control that
// must have the focus afterwards.
struct PathsCase {
  const char* name;
  const char* outputDir;
  bool useThumbsFile;
  const char* thumbField;  // "@" stands for an existing file in the test's directory
  bool clearTypes;
  const char* message;  // "%s" stands for the thumbnails field
  const char* caption;
  MessageIcon icon;
  int focus;  // 0: the focus stays on "Create Pages"
};

// Runs the rows through a single sequence: fill the tab, move away from it, press the button, then
// compare message, tab and focus.
TEST_F(CreatePagesTest, EachPathsCheckStopsWithItsMessageOnThePathsTab) {
  const PathsCase cases[] = {
      {"no output directory", "", false, "/t", false, "You must fill in an HTM output directory.",
       "ORV", MessageIcon::None, PathsPage::kOutputDir},
      {"no thumbnails directory", "/out", false, "", false,
       "You must fill in an thumbnail directory.", "ORV", MessageIcon::None,
       PathsPage::kThumbDirOrFile},
      {"no thumbnails file", "/out", true, "", false, "You must select thumbnails file.", "ORV",
       MessageIcon::None, PathsPage::kThumbDirOrFile},
      {"missing thumbnails file", "/out", true, "/nowhere/list.txt", false,
       "/nowhere/list.txt\ndoesn't exist!", "ORV", MessageIcon::Error, 0},
      {"no image type", "/out", false, "/t", true,
       "You must check at least one image type.\nExample: gif or jpg", "Error",
       MessageIcon::Information, 0},
      {"no image type with a thumbnails file", "/out", true, "@", true,
       "You must check at least one image type.\nExample: gif or jpg", "Error",
       MessageIcon::Information, 0},
  };
  // The content does not matter, since the row that uses this file must stop at the image types.
  // The file only has to exist, so that the "doesn't exist!" message cannot come up instead.
  const std::string listFile = dir.Write("list.txt", "x");
  for (const PathsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The check boxes below are toggled by clicks, so each row needs a dialog in its starting
    // state. Without it, the second row with a thumbnails file would switch the option off again.
    CreateDialog();
    dialog->show();
    Type(page(), PathsPage::kOutputDir, c.outputDir);
    if (c.useThumbsFile)
      Box(PathsPage::kUseThumbsFile)->click();
    // One field serves as folder or file, depending on the check box above. Only the first
    // character is compared with "@", so no literal path in the table may begin with it.
    Type(page(), PathsPage::kThumbDirOrFile, c.thumbField[0] == '@' ? listFile : c.thumbField);
    // JPG and GIF are the types checked at the start, so one click on each leaves none.
    if (c.clearTypes) {
      Box(PathsPage::kTypeJpg)->click();
      Box(PathsPage::kTypeGif)->click();
    }
    // Starts from another tab with the button focused, so that both the jump to the Paths tab and
    // a focus that stays put can be told from doing nothing.
    dialog->SelectPage(MainDialog::kLinksScriptsTab);
    QWidget* create = Control<QPushButton>(dialog.get(), MainDialog::kCreatePages);
    create->setFocus();
    // The recorder outlives the dialog of the row before; its message would break the count of one
    // below.
    messages.shown.clear();
    CreatePages();

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, c.message);
    EXPECT_EQ(messages.shown[0].caption, c.caption);
    EXPECT_EQ(messages.shown[0].icon, c.icon);
    EXPECT_EQ(CurrentTab(), MainDialog::kPathsTab);
    EXPECT_TRUE(page()->isVisible());
    EXPECT_EQ(Focus(), c.focus == 0 ? create : Control<QWidget>(page(), c.focus));
    EXPECT_TRUE(dialog->isVisible());
  }
}

// With both counts zero the rows field, 1006, gets the focus, so rows come before columns. Both
// fields share one message.
TEST_F(CreatePagesTest, AZeroCountBringsImageLayoutForwardWithItsFieldFocused) {
  struct Case {
    const char* rows;
    const char* cols;
    int focus;
  };
  for (const Case& c : {Case{"0", "4", 1006}, Case{"3", "0", 1007}, Case{"0", "0", 1006}}) {
    SCOPED_TRACE(std::string(c.rows) + " x " + c.cols);
    CreateDialog();
    dialog->show();
    // The paths and the start file name are filled in so that the build gets as far as the row and
    // column check.
    Type(page(), PathsPage::kOutputDir, dir / "out");
    Type(page(), PathsPage::kThumbDirOrFile, dir.path());
    SetStartFileName("page");
    Type(dialog->imageLayoutPage(), 1006, c.rows);
    Type(dialog->imageLayoutPage(), 1007, c.cols);
    // Leaves the Image Layout tab, which must then come forward by itself.
    dialog->SelectPage(MainDialog::kPathsTab);
    messages.shown.clear();
    CreatePages();
    ASSERT_EQ(messages.Texts(),
              (std::vector<std::string>{"The number of rows and columns must be at least 1."}));
    EXPECT_EQ(CurrentTab(), MainDialog::kImageLayoutTab);
    EXPECT_TRUE(dialog->imageLayoutPage()->isVisible());
    EXPECT_EQ(Focus(), Control<QWidget>(dialog->imageLayoutPage(), c.focus));
  }
}

// Compares the settings with the fields after a build that stops early: the trimmed paths are
// stored while the typed text stays on screen.
TEST_F(CreatePagesTest, TrimmingChangesTheSettingsButNotTheFields) {
  Type(page(), PathsPage::kOutputDir, dir / "out//");
  Type(page(), PathsPage::kThumbDirOrFile, dir / "missing/");
  Type(page(), PathsPage::kBgImageWebPath, "images/bg.gif/");
  Type(page(), PathsPage::kThumbWebPath, "thumbs/");
  CreatePages();
  const PathsSettings& paths = dialog->settings().paths;
  // Only one trailing slash is taken off, so "out//" becomes "out/" and not "out".
  EXPECT_EQ(paths.outputDir, dir / "out/");
  EXPECT_EQ(paths.thumbDir, dir / "missing");
  EXPECT_EQ(Text(page(), PathsPage::kOutputDir), dir / "out//");
  EXPECT_EQ(Text(page(), PathsPage::kThumbDirOrFile), dir / "missing/");
  // Later checks stopped the build; the background web path is trimmed only when they pass.
  EXPECT_EQ(paths.thumbWebPath, "thumbs/");
}

// The file exists but its text cannot be used, so the failure comes from reading it and not from
// the check for a missing file.
TEST_F(CreatePagesTest, AFailedThumbnailsFileSelectsTheWholeField) {
  Type(page(), PathsPage::kOutputDir, dir / "out");
  Box(PathsPage::kUseThumbsFile)->click();
  const std::string bad = dir.Write("bad.txt", "not a thumbnails file\r\n");
  Type(page(), PathsPage::kThumbDirOrFile, bad);
  SetStartFileName("page");
  dialog->SelectPage(MainDialog::kImageLayoutTab);
  CreatePages();
  EXPECT_FALSE(messages.shown.empty());
  EXPECT_EQ(CurrentTab(), MainDialog::kPathsTab);
  auto* field = Control<QLineEdit>(page(), PathsPage::kThumbDirOrFile);
  EXPECT_EQ(Focus(), field);
  // With the whole path selected, the next key typed replaces it.
  EXPECT_EQ(field->selectedText().toStdString(), bad);
  // The failure must come before the output folder is created.
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

TEST_F(CreatePagesTest, ABuildReportsOpensTheFirstPageAndLeavesTheWindowOpen) {
  // One letter is enough as content: the images are found and counted without being valid
  // pictures. All three names carry the prefix typed below.
  dir.Write("thumbs/tn_a.jpg", "a");
  dir.Write("thumbs/tn_b.jpg", "b");
  dir.Write("thumbs/tn_c.gif", "c");
  dir.MakeDir("out");
  Type(page(), PathsPage::kOutputDir, dir / "out/");
  Type(page(), PathsPage::kThumbDirOrFile, dir / "thumbs");
  Type(page(), PathsPage::kThumbPrefix, "tn_");
  SetStartFileName("page");
  // The report comes while the build is still under way, under its busy cursor.
  std::optional<Qt::CursorShape> cursorAtReport;
  // Runs inside the build, at the moment a message is shown. Without a busy cursor the optional
  // stays empty and the comparison below fails.
  messages.onShow = [&](const Message&) {
    if (const QCursor* cursor = QApplication::overrideCursor())
      cursorAtReport = cursor->shape();
  };
  CreatePages();
  // Three images fit into a single row of the four columns set at the start, hence one page, named
  // from "page" and the number 1.
  ASSERT_EQ(messages.Texts(), (std::vector<std::string>{"1 pages were created using 3 images."}));
  EXPECT_EQ(cursorAtReport, Qt::WaitCursor);
  // The busy cursor must be taken back once the build is over, or it would stay over the whole
  // application.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(std::filesystem::exists(dir / "out/page1.htm"));
  EXPECT_TRUE(desktop.opened.empty());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->runState().pageCount, 1);

  // Turns the option on and builds again into the same folder. The list was empty until now, so
  // the single entry belongs to this second build.
  Box(PathsPage::kOpenFirstPage)->click();
  CreatePages();
  EXPECT_EQ(desktop.opened, (std::vector<std::string>{dir / "out/page1.htm"}));
}

TEST_F(CreatePagesTest, OpenInBrowserOpensTheFirstPageOfTheGalleryBuiltLast) {
  auto* open = Control<QPushButton>(dialog.get(), gui::MainDialog::kOpenInBrowser);
  EXPECT_EQ(open->text().toStdString(), "Open in Browser");
  EXPECT_FALSE(open->isEnabled()) << "nothing built yet";
  dir.Write("thumbs/tn_a.jpg", "a");
  Type(page(), PathsPage::kOutputDir, dir.MakeDir("out"));
  Type(page(), PathsPage::kThumbDirOrFile, dir / "thumbs");
  Type(page(), PathsPage::kThumbPrefix, "tn_");
  SetStartFileName("page");
  CreatePages();
  EXPECT_TRUE(desktop.opened.empty()) << "\"Open First Page When Done.\" is off";
  // A click on a disabled button does nothing, so going on would only produce misleading failures.
  ASSERT_TRUE(open->isEnabled());
  open->click();
  EXPECT_EQ(desktop.opened, (std::vector<std::string>{dir / "out/page1.htm"}));

  // Frame View opens the frameset.
  Control<QRadioButton>(dialog->imageLayoutPage(), 1090)->click();
  CreatePages();
  // Drops the reports of the two builds, leaving room for just the error from the button.
  messages.shown.clear();
  // The fake still records the request but reports failure, which is why the list grows to two
  // while an error message appears.
  desktop.succeed = false;
  open->click();
  ASSERT_EQ(desktop.opened.size(), 2u);
  EXPECT_NE(desktop.opened[1], dir / "out/page1.htm");
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].caption, "Error");
  // The error has to name the file that could not be opened.
  EXPECT_NE(messages.shown[0].text.find(desktop.opened[1]), std::string::npos);
}

}  // namespace
}  // namespace orv::test
