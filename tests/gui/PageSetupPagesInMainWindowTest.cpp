// The Page Setup, Image Layout and Links/Scripts pages inside the main window: they fit its
// tab control, and every setting set through their controls comes back through
// "&Save Config As" and "&Open Config" in a fresh window.
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "gui/pages/ImageLayoutPage.h"
#include "gui/pages/LinksScriptsPage.h"
#include "gui/pages/PageSetupPage.h"
#include "gui/support/MainDialogFixture.h"
#include "gui/support/PageTestHelpers.h"

namespace orv::test {
namespace {

using gui::MainDialog;

// Fixture for tests that need several pages of one main window, adding helpers that fill in and
// read controls by page and id.
class PagesInMainWindowTest : public MainDialogTest {
 protected:
  PagesInMainWindowTest() { dialog->show(); }

  // Selects the tab before returning its page, so the page is the current one when its controls
  // are used. A tab other than the first two named here yields the Links/Scripts page. The pointer
  // belongs to the current dialog and must be fetched again after CreateDialog.
  QWidget* Page(int tab) {
    dialog->SelectPage(tab);
    switch (tab) {
      case MainDialog::kPageSetupTab:
        return dialog->pageSetupPage();
      case MainDialog::kImageLayoutTab:
        return dialog->imageLayoutPage();
      default:
        return dialog->linksScriptsPage();
    }
  }
  void Types(QWidget* page, std::initializer_list<std::pair<int, const char*>> texts) {
    for (const auto& [id, text] : texts)
      Type(page, id, text);
  }
  // Clicks in the order given, which matters where one box enables or disables another.
  void Clicks(QWidget* page, std::initializer_list<int> ids) {
    for (int id : ids)
      ClickControl(*page, id);
  }
  // The colour is queued before the click because the button asks the chooser for it straight
  // away.
  void ChooseColour(QWidget* page, int button, Rgb colour) {
    choosers.colours.push_back(colour);
    ClickControl(*page, button);
  }
  // Reads through QAbstractButton, so it works for any checkable button, whatever its concrete
  // class.
  bool Checked(QWidget* page, int id) {
    return PageControl<QAbstractButton>(*page, id)->isChecked();
  }
};

TEST_F(PagesInMainWindowTest, EverySettingComesBackInAFreshWindow) {
  QWidget* setup = Page(MainDialog::kPageSetupTab);
  // The values differ from the defaults wherever the defaults are checked elsewhere, and the
  // quotes and markup must pass through the file unchanged.
  Types(setup, {{1010, "album"},
                {1033, "3"},
                {1011, "Summer \"2026\""},
                {1009, "<b>Holiday</b>"},
                {1038, "4"},
                {1039, "5"},
                {1040, "6"},
                {1062, "90"},
                {1084, "3"},
                {1086, "80"}});
  QTest::keyClicks(PageControl<QPlainTextEdit>(*setup, 1060), QStringLiteral("first"));
  QTest::keyClick(PageControl<QPlainTextEdit>(*setup, 1060), Qt::Key_Return);
  QTest::keyClicks(PageControl<QPlainTextEdit>(*setup, 1060), QStringLiteral("second"));
  // Top rule boxes, then links below only, then the bottom rule boxes.
  Clicks(setup, {1083, 1082, 1058, 1057, 1089, 1088, 1061, 1098, 1085});
  // Each colour is different, so a pair swapped in the file or between controls cannot go
  // unnoticed.
  ChooseColour(setup, 1021, {0x10, 0x20, 0x30});
  ChooseColour(setup, 1041, {0x11, 0x21, 0x31});
  ChooseColour(setup, 1042, {0x12, 0x22, 0x32});
  ChooseColour(setup, 1045, {0x13, 0x23, 0x33});
  ChooseColour(setup, 1047, {0x14, 0x24, 0x34});
  ChooseColour(setup, 1056, {0x15, 0x25, 0x35});
  // 14 points becomes size step 4. Weight 700 and the three style switches give the letters B I U
  // S in the description checked at the end.
  choosers.fonts.push_back(FontChoice{"Arial", 700, true, true, true, 140, Rgb{0xAA, 0, 0x55}});
  ClickControl(*setup, 1016);

  QWidget* layout = Page(MainDialog::kImageLayoutTab);
  Types(layout, {{1006, "3"},
                 {1007, "5"},
                 {1034, "200"},
                 {1035, "150"},
                 {1026, "7"},
                 {1027, "8"},
                 {1028, "9"}});
  // Clicked after the texts are typed: 1007 is among those edits and is disabled in the state
  // these clicks lead to.
  Clicks(layout, {1090, 1093, 1096, 1059});
  ChooseColour(layout, 1036, {0x20, 0, 0});
  ChooseColour(layout, 1023, {0, 0x20, 0});
  ChooseColour(layout, 1029, {0, 0, 0x20});
  ChooseColour(layout, 1031, {0x20, 0x20, 0x20});

  QWidget* links = Page(MainDialog::kLinksScriptsTab);
  // Ids are unique only within a page: 1045 is a colour button on Page Setup but an edit here,
  // which is why the helpers take the page as well.
  Types(links, {{1045, "/site/links.txt"},
                {1049, "1"},
                {1050, "2"},
                {1051, "3"},
                {1063, "40"},
                {1074, "/site/head.txt"},
                {1075, "/site/body.txt"},
                {1087, "/site/href.txt"}});
  ChooseColour(links, 1046, {0x30, 0, 0});
  ChooseColour(links, 1048, {0, 0x30, 0});
  ChooseColour(links, 1055, {0, 0, 0x30});  // "Light" stays empty
  Clicks(links, {1098});

  const std::string path = dir / "pages.orv";
  choosers.files = {path};
  Run(MainDialog::kSaveConfigAs);
  // A copy, because the dialog it comes from is replaced below.
  const GallerySettings saved = dialog->settings();
  // Checked before the file is opened again, so a failed save is not mistaken for a failed load.
  ASSERT_TRUE(messages.shown.empty());
  // The controls really reached the settings before the save.
  EXPECT_EQ(saved.pageSetup.extraText, "first\nsecond");
  EXPECT_EQ(saved.pageSetup.headerFontSize, 4);
  EXPECT_FALSE(saved.pageSetup.pageLinksAbove);
  EXPECT_FALSE(saved.imageLayout.galleryView);
  EXPECT_TRUE(saved.linksScripts.linksBorderLight.text().empty());

  // A new window starts from its own defaults, so a matching value later can only have come from
  // the file or be a default. The page pointers taken above must not be used from here on.
  CreateDialog();
  dialog->show();
  choosers.files = {path};
  Run(MainDialog::kOpenConfig);
  ASSERT_TRUE(messages.shown.empty());

  GallerySettings expected = saved;
  expected.linksScripts.linksUseHeaderFont = false;  // not in the file: the fresh window's state
  // Compared page by page first, so a failure names the page that lost something; the comparison
  // of the whole settings follows below.
  EXPECT_EQ(dialog->settings().pageSetup, expected.pageSetup);
  EXPECT_EQ(dialog->settings().imageLayout, expected.imageLayout);
  EXPECT_EQ(dialog->settings().linksScripts, expected.linksScripts);

  // Every edit shows its setting: taking the edits back in changes nothing.
  dialog->UpdateAllPages(true);
  EXPECT_EQ(dialog->settings(), expected);

  // Shows that the controls, not just the settings, follow the load. Links are below only, so 1083
  // comes back checked but disabled.
  setup = Page(MainDialog::kPageSetupTab);
  EXPECT_FALSE(Checked(setup, 1057));
  EXPECT_TRUE(Checked(setup, 1058));
  EXPECT_TRUE(Checked(setup, 1083));
  EXPECT_FALSE(PageControl(*setup, 1083)->isEnabled());
  EXPECT_TRUE(Checked(setup, 1088));
  EXPECT_FALSE(Checked(setup, 1061));
  EXPECT_TRUE(Checked(setup, 1098));
  EXPECT_TRUE(Checked(setup, 1085));
  // Swatches are looked up by their own ids: 1046 shows the colour chosen with button 1045, and
  // 1092 the one chosen with 1056.
  EXPECT_EQ(SwatchPixel(*setup, 1046), QColor(0x13, 0x23, 0x33));
  EXPECT_EQ(SwatchPixel(*setup, 1092), QColor(0x15, 0x25, 0x35));
  EXPECT_EQ(PageControl<QLabel>(*setup, 1025)->text(), QStringLiteral("Arial (4 B I U S)"));
  EXPECT_EQ(PageControl<QLabel>(*setup, 1025)->palette().color(QPalette::WindowText),
            QColor(0xAA, 0, 0x55));

  layout = Page(MainDialog::kImageLayoutTab);
  EXPECT_TRUE(Checked(layout, 1090));
  EXPECT_TRUE(Checked(layout, 1093));
  EXPECT_FALSE(Checked(layout, 1096));
  EXPECT_TRUE(Checked(layout, 1097));
  EXPECT_TRUE(Checked(layout, 1059));
  EXPECT_FALSE(PageControl(*layout, 1007)->isEnabled());
  EXPECT_TRUE(PageControl(*layout, 1092)->isEnabled());
  EXPECT_EQ(SwatchPixel(*layout, 1024), QColor(0, 0x20, 0));

  links = Page(MainDialog::kLinksScriptsTab);
  // The colour chosen with 1055 appears in its swatch, while the light colour that was never
  // chosen leaves 1052 in the button colour.
  EXPECT_EQ(SwatchPixel(*links, 1053), QColor(0, 0, 0x30));
  EXPECT_EQ(SwatchPixel(*links, 1052), links->palette().color(QPalette::Button));
  EXPECT_FALSE(Checked(links, 1098));
}

TEST_F(PagesInMainWindowTest, PagesFitTheTabControlWithoutSqueezingAControl) {
  for (int tab :
       {MainDialog::kPageSetupTab, MainDialog::kImageLayoutTab, MainDialog::kLinksScriptsTab}) {
    QWidget* page = Page(tab);
    // The parent's size is the space the tab control gives the page. If the minimum size hint is
    // larger in either direction, the layout has to squeeze or cut controls.
    const QSize room = page->parentWidget()->size();
    EXPECT_LE(page->minimumSizeHint().width(), room.width()) << tab;
    EXPECT_LE(page->minimumSizeHint().height(), room.height()) << tab;
    // No label, check box or button is shown narrower than its text needs (push buttons are
    // allowed below the style's wide minimum, not below their text).
    for (QWidget* control : page->findChildren<QWidget*>()) {
      // Stays 0 for edits, frames and other widgets, so the width check below passes for them.
      int needed = 0;
      // Tested before QAbstractButton, which a QPushButton also is; in the other order push
      // buttons would be held to the style's minimum. They need their text width plus 8 pixels.
      if (auto* button = qobject_cast<QPushButton*>(control)) {
        needed = button->fontMetrics().horizontalAdvance(button->text()) + 8;
      } else if (qobject_cast<QLabel*>(control) != nullptr ||
                 qobject_cast<QAbstractButton*>(control) != nullptr) {
        needed = control->minimumSizeHint().width();
      }
      EXPECT_GE(control->width(), needed) << tab << " " << control->objectName().toStdString();
    }
  }
}

TEST_F(PagesInMainWindowTest, OpenConfigKeepsUseSameFontAsHeaderOfLinks) {
  const std::string path = dir / "defaults.orv";
  // Saved before anything is changed, so the file holds the defaults.
  choosers.files = {path};
  Run(MainDialog::kSaveConfigAs);

  QWidget* links = Page(MainDialog::kLinksScriptsTab);
  // Turned on after the save. The flag is not stored in the file, so opening the file must leave
  // both the box and the setting on.
  ClickControl(*links, 1098);
  choosers.files = {path};
  Run(MainDialog::kOpenConfig);
  EXPECT_TRUE(Checked(links, 1098));
  EXPECT_TRUE(dialog->settings().linksScripts.linksUseHeaderFont);
  EXPECT_EQ(dialog->settings().pageSetup, GallerySettings().pageSetup);
}

}  // namespace
}  // namespace orv::test
