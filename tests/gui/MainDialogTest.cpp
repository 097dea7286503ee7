#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>

#include "gui/pages/PathsPage.h"
#include "gui/support/MainDialogFixture.h"

namespace orv::test {
namespace {

using gui::MainDialog;

QTabWidget* Tabs(MainDialog& d) {
  return d.findChild<QTabWidget*>(QStringLiteral("1023"));
}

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
  EXPECT_TRUE(tabs->widget(0)->isAncestorOf(dialog->pathsPage()));
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(Visible(*dialog), (std::vector<bool>{true, false, false, false}));
  EXPECT_TRUE(dialog->configPath().empty());
  EXPECT_EQ(dialog->iniPath(), dir / "orv.ini");
  EXPECT_FALSE(dialog->windowIcon().isNull());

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
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
  EXPECT_EQ(Visible(*dialog), (std::vector<bool>{false, false, true, false}));
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
  EXPECT_EQ(Visible(*dialog), (std::vector<bool>{true, false, false, false}));

  Tabs(*dialog)->setCurrentIndex(3);
  dialog->SelectPage(1);
  EXPECT_EQ(Tabs(*dialog)->currentIndex(), 1);
  EXPECT_EQ(Visible(*dialog), (std::vector<bool>{false, true, false, false}));
  dialog->SelectPage(7);
  EXPECT_EQ(Tabs(*dialog)->currentIndex(), 1);
}

// Each menu as its items read, a separator as "-".
std::vector<std::string> Items(QMenu* menu) {
  std::vector<std::string> items;
  for (QAction* a : menu->actions()) {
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
            (std::vector<std::string>{"32771 &Open Config", "-", "32775 &Save Config As",
                                      "32772 Save Config", "-", "32776 Options"}));
  EXPECT_EQ(menus[1]->text().toStdString(), "Tools");
  EXPECT_EQ(Items(menus[1]->menu()),
            (std::vector<std::string>{"32774 Batch Rename", "-", "32777 Thumbnail Creator",
                                      "32784 Make &Thumbnails...", "-", "32778 Image Editor", "-",
                                      "32779 Thumbnails File Editor"}));
  auto* help = qobject_cast<QMenuBar*>(bar->cornerWidget(Qt::TopRightCorner));
  ASSERT_NE(help, nullptr);
  ASSERT_EQ(help->actions().size(), 1);
  EXPECT_EQ(help->actions()[0]->text().toStdString(), "Help");
  EXPECT_EQ(Items(help->actions()[0]->menu()), (std::vector<std::string>{"32773 Help"}));
}

TEST_F(MainDialogTest, CloseAndEscapeEndTheWindowWithoutAQuestion) {
  dialog->show();
  Click(dialog.get(), MainDialog::kClose);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);

  dialog->show();
  QTest::keyClick(Control<QPushButton>(dialog.get(), MainDialog::kCreatePages), Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MainDialogTest, CtrlOOpensCtrlSSavesAsAndCtrlQCloses) {
  dialog->show();
  dialog->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  QWidget* focus = dialog->focusWidget();
  ASSERT_NE(focus, nullptr);
  QTest::keyClick(focus, Qt::Key_O, Qt::ControlModifier);
  QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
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
    auto* edit = page->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_Escape);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(dialog->isVisible());
  }
  EXPECT_TRUE(messages.shown.empty()) << "Enter in a page does not create pages";
}

}  // namespace
}  // namespace orv::test
