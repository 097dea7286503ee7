/*
 * These tests run the main window as a user would, through tabs, menus, shortcuts and the ways to
 * close it. Answers for choosers and message boxes are queued before the command that asks for
 * them, and the recorded questions and the files on disk are checked afterwards. CreateDialog
 * stands for a new program start: what outlives it, such as the recent files and the window
 * places, comes back from orv.ini in the test's directory. Tests that send shortcuts first wait
 * until the window is active.
 */
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

#include <filesystem>
#include <functional>
#include <set>

#include "core/settings/ConfigFile.h"
#include "gui/pages/PageSetupPage.h"
#include "gui/pages/PathsPage.h"
#include "gui/support/EventsUntil.h"
#include "gui/support/MainDialogFixture.h"

namespace orv::test {
namespace {

using gui::MainDialog;

// Control ids serve as object names, so the tab widget is found by its number as text.
QTabWidget* Tabs(MainDialog& d) {
  return d.findChild<QTabWidget*>(QStringLiteral("1023"));
}

// One flag for each tab. isVisible is true only when the parents are shown too, so the dialog must
// be shown first or every flag is false.
std::vector<bool> Visible(MainDialog& d) {
  std::vector<bool> v;
  for (int i = 0; i < Tabs(d)->count(); ++i)
    v.push_back(Tabs(d)->widget(i)->isVisible());
  return v;
}

TEST_F(MainDialogTest, StartsOnThePathsTabWithTheProgramTitle) {
  dialog->show();
  EXPECT_EQ(Title(), "ORV (Version 1.0 beta by Brannoc)");
  QTabWidget* tabs = Tabs(*dialog);
  ASSERT_EQ(tabs->count(), 4);
  const char* texts[] = {"Paths", "Page Setup", "Image Layout", "Links/Scripts"};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(tabs->tabText(i).toStdString(), texts[i]);
  // Passes however deep the page sits below the tab's widget, so the page need not be that widget
  // itself.
  EXPECT_TRUE(tabs->widget(0)->isAncestorOf(dialog->pathsPage()));
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(Visible(*dialog), (std::vector<bool>{true, false, false, false}));
  EXPECT_TRUE(dialog->configPath().empty());
  EXPECT_EQ(dialog->iniPath(), dir / "orv.ini");
  // The window's icon is the program's, pixel for pixel as its PNG shows it.
  const QImage png(QStringLiteral(ORV_ICON_PNG));
  ASSERT_FALSE(png.isNull());
  // The PNG goes through QPixmap as well, so the comparison rests on the pixels and not on the
  // format the file was decoded to.
  EXPECT_EQ(dialog->windowIcon().pixmap(png.size()).toImage(), QPixmap::fromImage(png).toImage());

  auto* create = Control<QPushButton>(dialog.get(), MainDialog::kCreatePages);
  EXPECT_EQ(create->text().toStdString(), "Create Pages");
  EXPECT_TRUE(create->isDefault());
  EXPECT_EQ(Control<QPushButton>(dialog.get(), MainDialog::kClose)->text().toStdString(), "Close");
  // The keyboard works at once: the first control, the tab bar, has the focus.
  EXPECT_EQ(dialog->focusWidget(), tabs->tabBar());
}

TEST_F(MainDialogTest, TabChangesAndSelectPageShowOnlyThatPage) {
  dialog->show();
  QTabBar* bar = Tabs(*dialog)->tabBar();
  // A real click in the middle of the tab, to test the path from the tab bar; SelectPage below is
  // the path from code.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
  EXPECT_EQ(Visible(*dialog), (std::vector<bool>{false, false, true, false}));
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
  EXPECT_EQ(Visible(*dialog), (std::vector<bool>{true, false, false, false}));

  // Starts from another tab, so that SelectPage(1) has something to change.
  Tabs(*dialog)->setCurrentIndex(3);
  dialog->SelectPage(1);
  EXPECT_EQ(Tabs(*dialog)->currentIndex(), 1);
  EXPECT_EQ(Visible(*dialog), (std::vector<bool>{false, true, false, false}));
  // The tabs run from 0 to 3; an index outside them is ignored and the current page stays.
  dialog->SelectPage(7);
  EXPECT_EQ(Tabs(*dialog)->currentIndex(), 1);
}

// Each menu as its items read, a separator as "-".
std::vector<std::string> Items(QMenu* menu) {
  std::vector<std::string> items;
  for (QAction* a : menu->actions()) {
    // Object name, a space and the text: "32771 &Open Config" checks an item's id and its label in
    // one comparison.
    items.push_back(
        a->isSeparator() ? "-" : a->objectName().toStdString() + " " + a->text().toStdString());
  }
  return items;
}

TEST_F(MainDialogTest, MenusHoldEveryCommandWithItsId) {
  QMenuBar* bar = dialog->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  const QList<QAction*> menus = bar->actions();
  ASSERT_EQ(menus.size(), 2);
  EXPECT_EQ(menus[0]->text().toStdString(), "&File");
  EXPECT_EQ(Items(menus[0]->menu()),
            (std::vector<std::string>{"32771 &Open Config", "32786 Open &Recent", "-",
                                      "32775 &Save Config As", "32772 Save &Config", "-",
                                      "32776 O&ptions", "-", "32785 &Quit"}));
  EXPECT_EQ(menus[1]->text().toStdString(), "&Tools");
  EXPECT_EQ(Items(menus[1]->menu()),
            (std::vector<std::string>{"32774 &Batch Rename", "-", "32777 Thumbnail &Creator",
                                      "32784 Make &Thumbnails...", "-", "32778 Image &Editor", "-",
                                      "32779 Thumbnails &File Editor"}));
  // Help sits in a menu bar of its own in the corner, which is why the main bar has two menus and
  // not three.
  auto* help = qobject_cast<QMenuBar*>(bar->cornerWidget(Qt::TopRightCorner));
  ASSERT_NE(help, nullptr);
  ASSERT_EQ(help->actions().size(), 1);
  EXPECT_EQ(help->actions()[0]->text().toStdString(), "&Help");
  EXPECT_EQ(Items(help->actions()[0]->menu()), (std::vector<std::string>{"32773 &Help"}));
}

// The letter after "&", in lower case; none when the text has no mnemonic.
QChar Mnemonic(const QString& text) {
  const qsizetype at = text.indexOf(QLatin1Char('&'));
  // "Open &Recent" gives "r". An "&" at the very end has no letter after it and gives the null
  // character, as does a text without one.
  return at >= 0 && at + 1 < text.size() ? text[at + 1].toLower() : QChar();
}

TEST_F(MainDialogTest, EveryMenuAndItemHasAMnemonicOfItsOwn) {
  QMenuBar* bar = dialog->findChild<QMenuBar*>();
  QList<QAction*> titles = bar->actions();
  // The corner bar's title joins the others, since all titles are on screen together and must not
  // share a letter.
  titles += qobject_cast<QMenuBar*>(bar->cornerWidget(Qt::TopRightCorner))->actions();
  const auto expectUnique = [](const QList<QAction*>& actions) {
    std::set<QChar> letters;
    for (QAction* a : actions) {
      if (a->isSeparator())
        continue;
      const QChar letter = Mnemonic(a->text());
      EXPECT_FALSE(letter.isNull()) << a->text().toStdString();
      // insert reports false for a letter already in the set, so the second item to use it is the
      // one named. The File menu gives o, r, s, c, p and q.
      EXPECT_TRUE(letters.insert(letter).second) << a->text().toStdString();
    }
  };
  // Titles form one group and each menu another: "c" may serve both Save Config in File and
  // Thumbnail Creator in Tools.
  expectUnique(titles);
  for (QAction* title : titles)
    expectUnique(title->menu()->actions());
}

TEST_F(MainDialogTest, F1OpensHelpAndFileQuitCloses) {
  dialog->show();
  dialog->activateWindow();
  // Activation arrives as an event some time after the call, and a shortcut works only in an
  // active window.
  test::HandleEventsUntil([&] { return dialog->isActiveWindow(); });
  TempDir work;
  // Destroyed before work, as locals go in reverse order; keep it below the directory it is made
  // from.
  const WorkingDirectory cwd(work.path());
  work.Write("help/contents.htm", "<html>");
  QTest::keyClick(dialog->focusWidget(), Qt::Key_F1);
  ASSERT_EQ(desktop.opened.size(), 1u);
  // Only the end is compared, as the start would depend on where the temporary directory lies.
  EXPECT_TRUE(desktop.opened[0].ends_with("help/contents.htm")) << desktop.opened[0];
  Run(MainDialog::kQuit);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(messages.shown.empty());
}

// The four ways to close the main window.
const std::pair<const char*, std::function<void(MainDialog&)>> kClosings[] = {
    {"Close", [](MainDialog& d) { d.findChild<QPushButton*>(QStringLiteral("2"))->click(); }},
    {"Escape",
     [](MainDialog& d) {
       // Sent to a button and not to an edit inside a page, where Escape closes nothing.
       QTest::keyClick(d.findChild<QPushButton*>(QStringLiteral("1")), Qt::Key_Escape);
     }},
    {"Ctrl+Q",
     [](MainDialog& d) { QTest::keyClick(d.focusWidget(), Qt::Key_Q, Qt::ControlModifier); }},
    {"the close box", [](MainDialog& d) { d.close(); }},
};

// Adds a Show that waits for activation. The closings include Ctrl+Q sent to the focus widget,
// which needs an active window.
class CloseQuestionTest : public MainDialogTest {
 protected:
  void Show() {
    dialog->show();
    dialog->activateWindow();
    test::HandleEventsUntil([&] { return dialog->isActiveWindow(); });
  }
};

TEST_F(CloseQuestionTest, UnchangedSettingsCloseWithoutAQuestion) {
  const std::string path = dir / "kept.orv";
  for (const auto& [how, close] : kClosings) {
    SCOPED_TRACE(how);
    // Fresh, and again once a config was saved, and after typing and taking it back.
    for (int state = 0; state < 3; ++state) {
      // A new dialog for each state, so that no round inherits the saved config or the typed text
      // of the one before.
      CreateDialog();
      Show();
      // State 1 only saves; state 2 saves and then types as well.
      if (state >= 1) {
        choosers.files = {path};
        Run(MainDialog::kSaveConfigAs);
      }
      if (state == 2) {
        Type(dialog->pathsPage(), gui::PathsPage::kOutputDir, "/srv/www");
        // Back to the empty text that was saved. The window must compare values: a mark set by any
        // typing would ask a question here.
        Type(dialog->pathsPage(), gui::PathsPage::kOutputDir, "");
      }
      close(*dialog);
      EXPECT_FALSE(dialog->isVisible()) << state;
    }
  }
  // Covers twelve closings, four ways in three states, and the eight saves made on the way.
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CloseQuestionTest, ChangedSettingsAskAndEachAnswerDoesWhatItSays) {
  const std::string path = dir / "gallery.orv";
  for (const auto& [how, close] : kClosings) {
    SCOPED_TRACE(how);
    // The round before ended by saving "/srv/www" into this file; each round starts without it.
    std::filesystem::remove(path);
    CreateDialog();
    choosers.files = {path};
    // Saves the defaults before the change, which gives the window a file name for its question
    // and settings to compare with.
    Run(MainDialog::kSaveConfigAs);
    Show();
    Type(dialog->pathsPage(), gui::PathsPage::kOutputDir, "/srv/www");
    EXPECT_TRUE(dialog->IsModified());
    // From here each closing adds one question: one after Cancel, two after Discard, three after
    // Save.
    messages.shown.clear();

    messages.answers = {MessageAnswer::Cancel};
    close(*dialog);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Save changes to gallery.orv?");
    EXPECT_EQ(messages.shown[0].caption, "Question");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Question);
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::SaveDiscardCancel);
    EXPECT_EQ(Text(dialog->pathsPage(), gui::PathsPage::kOutputDir), "/srv/www");

    messages.answers = {MessageAnswer::Discard};
    close(*dialog);
    EXPECT_FALSE(dialog->isVisible());
    // Discard must not write: the file still has the empty folder from the save at the start of
    // the round.
    GallerySettings onDisk;
    ASSERT_TRUE(LoadConfigFile(onDisk, path, messages));
    EXPECT_EQ(onDisk.paths.outputDir, "");

    // The same window again. Discard closed it without taking the typed folder back, so it still
    // counts as modified and asks once more.
    Show();
    messages.answers = {MessageAnswer::Save};
    close(*dialog);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(LoadConfigFile(onDisk, path, messages));
    EXPECT_EQ(onDisk.paths.outputDir, "/srv/www");
    EXPECT_EQ(messages.shown.size(), 3u) << "no \"Saved Settings\" box on the way out";
  }
}

TEST_F(CloseQuestionTest, SaveWithoutAFileAsksForOneAndStaysOpenWhenNoneIsChosen) {
  Show();
  Control<QCheckBox>(dialog->pageSetupPage(), 1058)->click();  // "Below Images"
  messages.answers = {MessageAnswer::Save, MessageAnswer::Save};
  // One answer for each of the two saves: the first chooser is cancelled, the second names a file.
  choosers.files = {std::nullopt, dir / "new.orv"};
  Click(dialog.get(), MainDialog::kClose);
  EXPECT_EQ(messages.shown.back().text, "Save changes to Untitled?");
  // A save that did not take place must not close the window, or the changes would be lost.
  EXPECT_TRUE(dialog->isVisible()) << "the chooser was cancelled";
  Click(dialog.get(), MainDialog::kClose);
  EXPECT_FALSE(dialog->isVisible());
  GallerySettings onDisk;
  ASSERT_TRUE(LoadConfigFile(onDisk, dir / "new.orv", messages));
  EXPECT_TRUE(onDisk.pageSetup.pageLinksBelow);
  // Once saved, the title carries the file's name, without its directory.
  EXPECT_EQ(Title(), std::string(gui::kMainTitle) + " (new.orv)");
}

TEST_F(CloseQuestionTest, AnOpenedConfigIsTheSettingsToCompareWith) {
  GallerySettings stored;
  stored.paths.outputDir = dir.MakeDir("site");
  stored.paths.thumbDir = dir.MakeDir("thumbs");
  stored.pageSetup.startFileName = "holiday";
  // A line break of two characters has to get through loading without making the opened config
  // look modified.
  stored.pageSetup.extraText = "two\r\nlines";
  stored.imageLayout.imageRows = "3";
  ASSERT_TRUE(SaveConfigFile(stored, dir / "holiday.orv", messages));
  choosers.files = {dir / "holiday.orv"};
  Run(MainDialog::kOpenConfig);
  EXPECT_FALSE(dialog->IsModified());
  // A build works out its row and column counts: no change of settings.
  dialog->CreatePages();
  // The build turned the text "3" into the number 3 inside the settings, so a comparison that
  // included the number would report a change.
  EXPECT_EQ(dialog->settings().imageLayout.rowCount, 3);
  EXPECT_FALSE(dialog->IsModified());
  // A real change after the build, to show that IsModified still notices one.
  Control<QCheckBox>(dialog->pathsPage(), gui::PathsPage::kTypeJpeg)->click();
  EXPECT_TRUE(dialog->IsModified());
}

// The pages behind the other tabs are made when first shown: a window gives the same settings
// whether they were made or not.
TEST_F(MainDialogTest, PagesNotShownYetGiveTheSettingsTheyWouldShow) {
  // Saved before the dialog is shown at all, so this file holds what the window gives without its
  // other pages.
  choosers.files = {dir / "fresh.orv"};
  Run(MainDialog::kSaveConfigAs);
  CreateDialog();
  dialog->show();
  // From the last tab to the first, so that each page is shown once before the second save.
  for (int page = 3; page >= 0; --page)
    dialog->SelectPage(page);
  EXPECT_FALSE(dialog->IsModified());
  choosers.files = {dir / "shown.orv"};
  Run(MainDialog::kSaveConfigAs);
  // The files must match byte for byte; a page that altered a value when made would show here.
  EXPECT_EQ(TempDir::Read(dir / "shown.orv"), TempDir::Read(dir / "fresh.orv"));
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MainDialogTest, CtrlOOpensCtrlSSavesAsAndCtrlQCloses) {
  dialog->show();
  dialog->activateWindow();
  test::HandleEventsUntil([&] { return dialog->isActiveWindow(); });
  QWidget* focus = dialog->focusWidget();
  ASSERT_NE(focus, nullptr);
  QTest::keyClick(focus, Qt::Key_O, Qt::ControlModifier);
  QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
  // Both shortcuts got as far as the chooser. The save flag tells them apart: false for opening,
  // true for saving.
  ASSERT_EQ(choosers.fileSpecs.size(), 2u);
  EXPECT_FALSE(choosers.fileSpecs[0].save);
  EXPECT_TRUE(choosers.fileSpecs[1].save);
  EXPECT_TRUE(dialog->isVisible());
  QTest::keyClick(focus, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(MainDialogTest, EnterAndEscapeInsideAnyPageCloseNothing) {
  dialog->show();
  for (int index = 0; index < 4; ++index) {
    SCOPED_TRACE(index);
    dialog->SelectPage(index);
    QWidget* page = Tabs(*dialog)->widget(index);
    // The first edit found on the page will do; a page without one ends the test.
    auto* edit = page->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    // Both keys go to the edit, from where an unhandled one travels up through the page to the
    // dialog.
    QTest::keyClick(edit, Qt::Key_Escape);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(dialog->isVisible());
  }
  EXPECT_TRUE(messages.shown.empty()) << "Enter in a page does not create pages";
}

// The entries of File > Open Recent, as their texts read.
std::vector<std::string> RecentEntries(MainDialog& d) {
  QMenu* recent = d.findChild<QAction*>(QStringLiteral("32786"))->menu();
  std::vector<std::string> entries;
  for (QAction* a : recent->actions()) {
    // Skips separators only. "Clear List" is kept, so a list with one file has two entries.
    if (!a->isSeparator())
      entries.push_back(a->text().toStdString());
  }
  return entries;
}

TEST_F(MainDialogTest, OpenRecentHoldsTheFilesLastOpenedOrSavedAcrossStarts) {
  EXPECT_FALSE(Command(MainDialog::kOpenRecent)->isEnabled()) << "none yet";
  GallerySettings stored;
  stored.paths.outputDir = "/srv/www/one";
  // Written directly and not by a command of the window, so the file enters the list only when it
  // is opened below.
  ASSERT_TRUE(SaveConfigFile(stored, dir / "one.orv", messages));
  // Open Config takes the first name and Save Config As the second.
  choosers.files = {dir / "one.orv", dir / "two & more.orv"};
  Run(MainDialog::kOpenConfig);
  Run(MainDialog::kSaveConfigAs);
  // The newest comes first. The "&" before the number is the mnemonic, and the one in the file
  // name is doubled so that it shows as a character.
  EXPECT_EQ(RecentEntries(*dialog),
            (std::vector<std::string>{"&1 two && more.orv", "&2 one.orv", "&Clear List"}));

  // A new start finds them in the ini file; an entry opens its file as Open Config does.
  CreateDialog();
  ASSERT_EQ(RecentEntries(*dialog).size(), 3u);
  // The names go by position: recent2 is one.orv now. Opening it moves it to the front, so recent2
  // below means the other file.
  dialog->findChild<QAction*>(QStringLiteral("recent2"))->trigger();
  EXPECT_EQ(dialog->configPath(), dir / "one.orv");
  EXPECT_EQ(Text(dialog->pathsPage(), gui::PathsPage::kOutputDir), "/srv/www/one");
  EXPECT_EQ(RecentEntries(*dialog).front(), "&1 one.orv");

  // A file that is gone says so and leaves the list.
  std::filesystem::remove(dir / "two & more.orv");
  dialog->findChild<QAction*>(QStringLiteral("recent2"))->trigger();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(messages.shown[0].text.find(dir / "two & more.orv"), std::string::npos);
  EXPECT_EQ(RecentEntries(*dialog), (std::vector<std::string>{"&1 one.orv", "&Clear List"}));
  // The failed opening leaves the config that was open before in place.
  EXPECT_EQ(dialog->configPath(), dir / "one.orv");

  dialog->findChild<QAction*>(QStringLiteral("clearRecent"))->trigger();
  EXPECT_FALSE(Command(MainDialog::kOpenRecent)->isEnabled());
  CreateDialog();
  // The cleared list was stored as well, and an empty one has no "Clear List" entry either.
  EXPECT_TRUE(RecentEntries(*dialog).empty());
}

TEST_F(MainDialogTest, TheWindowsOpenWhereTheyLastStood) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  dialog->show();
  dialog->resize(screen.width() / 2, screen.height() / 2);
  dialog->move(screen.left() + 30, screen.top() + 20);
  // Read back instead of using the values asked for, since the window system may adjust them.
  const QSize size = dialog->size();
  const QPoint place = dialog->pos();
  Click(dialog.get(), MainDialog::kClose);
  CreateDialog();
  EXPECT_EQ(dialog->size(), size);
  EXPECT_EQ(dialog->pos(), place);

  // A tool window too; one kept from a larger screen comes back inside this one.
  onDialog = [&](QDialog& d) {
    d.show();
    // Three times the screen and past its right edge: on an 800 by 600 screen at the origin, 2400
    // by 1800 at x = 1299.
    d.resize(screen.width() * 3, screen.height() * 3);
    d.move(screen.right() + 500, screen.top());
    d.hide();
  };
  Run(MainDialog::kBatchRename);
  // The tool's place is in the ini file as soon as the command returns, before the main window is
  // replaced.
  EXPECT_NE(TempDir::Read(dir / "orv.ini").find("[BatchRename]"), std::string::npos);
  onDialog = [&](QDialog& d) {
    // The kept size is cut down to the screen first; only then can the whole rectangle lie inside
    // it.
    EXPECT_LE(d.width(), screen.width());
    EXPECT_LE(d.height(), screen.height());
    EXPECT_TRUE(screen.contains(QRect(d.pos(), d.size()))) << "on this screen";
  };
  CreateDialog();
  Run(MainDialog::kBatchRename);
}

}  // namespace
}  // namespace orv::test
