#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "core/settings/ConfigFile.h"
#include "core/settings/Settings.h"
#include "gui/pages/PageSetupPage.h"
#include "gui/support/FakeChoosers.h"
#include "gui/support/PageTestHelpers.h"
#include "support/RecordingMessages.h"

namespace orv::test {
namespace {

class PageSetupPageTest : public ::testing::Test {
 protected:
  // Shown up front because a widget that was never shown reports isVisible() as false, which the
  // Enter and Escape test relies on.
  PageSetupPageTest() { page.show(); }

  template <typename W = QWidget>
  W* Control(int id) {
    return PageControl<W>(page, id);
  }
  QCheckBox* Check(int id) { return Control<QCheckBox>(id); }
  void Click(int id) { ClickControl(page, id); }
  // The test:: qualifier is needed: inside the class the plain name finds this member, which hides
  // the namespace function.
  QColor SwatchPixel(int id) { return test::SwatchPixel(page, id); }
  // The colour a swatch is expected to show once its setting is empty.
  QColor ButtonFace() { return page.palette().color(QPalette::Button); }
  QString Description() { return Control<QLabel>(1025)->text(); }

  GallerySettings all;
  // A reference into all, not a copy, so a load into all changes the very object the page works
  // on.
  PageSetupSettings& settings = all.pageSetup;
  RecordingMessages messages;
  FakeDesktop desktop;
  FakeChoosers choosers;
  // Must stay the last member: members are built in declaration order and destroyed in reverse, so
  // everything passed to the page exists before it and outlives it.
  gui::PageSetupPage page{settings, messages, desktop, choosers};
};

// Compared character for character, line break included, so a change of wording in the page has to
// be repeated here.
constexpr const char* kRuleMessage =
    "You must check where you want the page links to\nbe located, Above or Below the images.";

TEST_F(PageSetupPageTest, StartsWithLinksAboveImagesAndOnlyTheTopRuleBoxesEnabled) {
  EXPECT_TRUE(Check(1057)->isChecked());
  EXPECT_FALSE(Check(1058)->isChecked());
  EXPECT_TRUE(Check(1061)->isChecked());
  EXPECT_TRUE(Check(1083)->isEnabled());
  EXPECT_TRUE(Check(1082)->isEnabled());
  EXPECT_FALSE(Check(1089)->isEnabled());
  EXPECT_FALSE(Check(1088)->isEnabled());
  EXPECT_EQ(Control<QLineEdit>(1033)->text(), QStringLiteral("1"));
  EXPECT_EQ(Control<QLineEdit>(1062)->text(), QStringLiteral("75"));
  // The description is the face, then the size step from 1 to 7 scale used by the font settings,
  // then style letters; R stands alone when no style is set.
  EXPECT_EQ(Description(), QStringLiteral("Times New Roman (6 R)"));
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PageSetupPageTest, UncheckingTheOnlyPlacementShowsTheRuleAndChecksAboveAgain) {
  // The box starts checked, so this click unchecks it while 1058 is off too, which leaves no
  // placement and triggers the rule.
  Click(1057);

  // Stops the test here if nothing was shown, because the next lines index the first message.
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, kRuleMessage);
  EXPECT_EQ(messages.shown[0].caption, "Information");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
  EXPECT_TRUE(Check(1057)->isChecked());
  EXPECT_TRUE(settings.pageLinksAbove);
  EXPECT_TRUE(Check(1083)->isEnabled());
  EXPECT_TRUE(Check(1082)->isEnabled());
}

TEST_F(PageSetupPageTest, PlacementRuleDisablesRuleBoxesWithoutClearingThem) {
  // Check a top rule box, add the placement below, then drop the one above. One placement stays on
  // throughout, so no message is due, and the top rule boxes are disabled with 1083 still checked
  // and its flag still set.
  Click(1083);
  Click(1058);
  Click(1057);

  EXPECT_TRUE(messages.shown.empty());
  EXPECT_FALSE(settings.pageLinksAbove);
  EXPECT_TRUE(settings.pageLinksBelow);
  EXPECT_FALSE(Check(1083)->isEnabled());
  EXPECT_FALSE(Check(1082)->isEnabled());
  EXPECT_TRUE(Check(1083)->isChecked());
  EXPECT_TRUE(settings.hrAboveTopLinks);
  EXPECT_TRUE(Check(1089)->isEnabled());
  EXPECT_TRUE(Check(1088)->isEnabled());

  // Checked while it is enabled, so that the end of the test can show the check surviving when the
  // bottom boxes are disabled again.
  Click(1089);
  Click(1058);  // the last placement: the rule puts "Above Images" back
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{kRuleMessage});
  EXPECT_TRUE(settings.pageLinksAbove);
  EXPECT_FALSE(settings.pageLinksBelow);
  EXPECT_TRUE(Check(1083)->isEnabled());
  EXPECT_FALSE(Check(1089)->isEnabled());
  EXPECT_TRUE(Check(1089)->isChecked());
}

TEST_F(PageSetupPageTest, CheckBoxesWriteTheirFlagsAsTheyToggle) {
  Click(1058);  // enables the bottom-links rule boxes
  // Pointers to members let one loop cover all these flags. The top rule boxes can be clicked as
  // well, since 1057 is left checked.
  const std::pair<int, bool PageSetupSettings::*> boxes[] = {
      {1061, &PageSetupSettings::openImageInNewWindow},
      {1098, &PageSetupSettings::extraTextUseHeaderFont},
      {1085, &PageSetupSettings::hrShade},
      {1083, &PageSetupSettings::hrAboveTopLinks},
      {1082, &PageSetupSettings::hrBelowTopLinks},
      {1089, &PageSetupSettings::hrAboveBottomLinks},
      {1088, &PageSetupSettings::hrBelowBottomLinks},
  };
  for (const auto& [id, flag] : boxes) {
    // Comparing with the value before the click keeps the loop independent of the defaults:
    // openImageInNewWindow, for example, starts true and must become false.
    const bool before = settings.*flag;
    Click(id);
    EXPECT_EQ(settings.*flag, !before) << id;
    EXPECT_EQ(Check(id)->isChecked(), !before) << id;
  }
}

TEST_F(PageSetupPageTest, ColourButtonsSetTheirSettingAndSwatchesClearIt) {
  const struct {
    int button;
    int swatch;
    // Each row ties a button and its swatch to one setting; the ids follow no common offset, as
    // 1021 and 1022 against 1056 and 1092 show.
    ColourSetting PageSetupSettings::*setting;
  } colours[] = {
      {1021, 1022, &PageSetupSettings::pageBgColour},
      {1041, 1043, &PageSetupSettings::headerBorderLight},
      {1042, 1044, &PageSetupSettings::headerBorderDark},
      {1045, 1046, &PageSetupSettings::headerTableBgColour},
      {1047, 1048, &PageSetupSettings::headerCellBgColour},
      {1056, 1092, &PageSetupSettings::hrColour},
  };
  for (const auto& c : colours) {
    choosers.colours.push_back(Rgb{0, 255, 0});
    Click(c.button);
    // The parentheses are required: without them .text() would bind to the member pointer instead
    // of the selected colour.
    EXPECT_EQ((settings.*c.setting).text(), "00FF00") << c.button;
    EXPECT_EQ(SwatchPixel(c.swatch), QColor(0, 255, 0)) << c.swatch;

    choosers.colours.push_back(std::nullopt);  // cancelled: keeps the colour
    Click(c.button);
    EXPECT_EQ((settings.*c.setting).text(), "00FF00") << c.button;

    // Clicking the swatch, unlike the button, empties the setting without asking the chooser.
    Click(c.swatch);
    EXPECT_EQ((settings.*c.setting).text(), "") << c.swatch;
    EXPECT_EQ(SwatchPixel(c.swatch), ButtonFace()) << c.swatch;
  }
  // Six buttons clicked twice each, once accepted and once cancelled, make 12 calls; a swatch
  // click that opened the chooser would raise the count.
  EXPECT_EQ(choosers.colourCalls, 12);
  // The other colours were never touched by a neighbour's button or swatch.
  EXPECT_EQ(settings, GallerySettings().pageSetup);
}

TEST_F(PageSetupPageTest, TabReachesASwatchAndDeleteOrSpaceClearsIt) {
  for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Space}) {
    // Coloured again on each pass, because the key tested in the previous pass has emptied the
    // setting.
    choosers.colours.push_back(Rgb{0, 0, 255});
    Click(1021);
    ASSERT_EQ(settings.pageBgColour.text(), "0000FF");
    // Focus is put on the button so that a single Tab must land on its swatch, which pins the tab
    // order between the two.
    Control(1021)->setFocus();
    QTest::keyClick(Control(1021), Qt::Key_Tab);
    // Asks the page for its own focus child, which does not depend on the window being the active
    // one.
    ASSERT_EQ(page.focusWidget(), Control(1022));
    QTest::keyClick(Control(1022), key);
    EXPECT_EQ(settings.pageBgColour.text(), "") << key;
    EXPECT_EQ(SwatchPixel(1022), ButtonFace()) << key;
  }
}

TEST_F(PageSetupPageTest, FontChoicesSetTheHeaderFontAndItsDescription) {
  const struct {
    int tenths;
    int weight;
    const char* description;
  } cases[] = {
      {90, 700, "Arial (2 B)"},
      {100, 400, "Arial (2 R)"},
      {105, 600, "Arial (3 R)"},
      {720, 800, "Arial (7 R)"},
  };
  for (const auto& c : cases) {
    FontChoice choice;
    choice.face = "Arial";
    choice.weight = c.weight;
    choice.pointSizeTenths = c.tenths;
    choice.colour = Rgb{0, 0, 0xAB};
    choosers.fonts.push_back(choice);
    Click(1016);
    EXPECT_EQ(Description().toStdString(), c.description) << c.tenths;
  }
  // Each channel is written as two hex digits, so blue 0xAB alone becomes 0000AB.
  EXPECT_EQ(settings.headerFontColour.text(), "0000AB");
  EXPECT_EQ(Control<QLabel>(1025)->palette().color(QPalette::WindowText), QColor(0, 0, 0xAB));
}

TEST_F(PageSetupPageTest, FontChooserIsPresetFromTheHeaderFont) {
  FontChoice choice;
  choice.face = "Arial";
  choice.weight = 700;
  choice.italic = true;
  choice.strikeout = true;
  // 11 points is stored as size step 3, not as points, so reopening the chooser presets 12 points.
  // The round trip is lossy by design of the setting, and the checks below expect 120 rather than
  // 110.
  choice.pointSizeTenths = 110;
  choosers.fonts.push_back(choice);
  Click(1016);
  EXPECT_EQ(Description(), QStringLiteral("Arial (3 B I S)"));

  Click(1016);  // cancelled
  ASSERT_EQ(choosers.fontPresets.size(), 2u);
  // The first preset was recorded before the choice was applied, so it still describes the default
  // font; the second reflects the choice.
  EXPECT_EQ(choosers.fontPresets[0].face, "Times New Roman");
  EXPECT_EQ(choosers.fontPresets[0].weight, 400);
  EXPECT_EQ(choosers.fontPresets[0].pointSizeTenths, 240) << "size 6";
  const FontPreset& second = choosers.fontPresets[1];
  EXPECT_EQ(second.pointSizeTenths, 120) << "size 3";
  EXPECT_EQ(second.face, "Arial");
  EXPECT_EQ(second.weight, 700);
  EXPECT_TRUE(second.italic);
  EXPECT_FALSE(second.underline);
  EXPECT_TRUE(second.strikeout);
}

TEST_F(PageSetupPageTest, CancelledFontChooserChangesNothing) {
  // A real copy, since settings is a reference and would otherwise be compared with itself.
  const PageSetupSettings before = settings;
  choosers.fonts.push_back(std::nullopt);
  Click(1016);
  EXPECT_EQ(settings, before);
  EXPECT_EQ(Description(), QStringLiteral("Times New Roman (6 R)"));
  EXPECT_EQ(Control<QLabel>(1025)->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(PageSetupPageTest, DigitsOnlyEditsRefuseLettersAndTheOthersTakeAnyText) {
  // The same five keys go into each field: a digits-only field drops a and b one by one and keeps
  // 123, the others keep the whole string.
  const std::pair<int, const char*> edits[] = {
      {1033, "123"},   {1038, "123"},   {1039, "123"},   {1040, "123"},   {1062, "123"},
      {1084, "1a2b3"}, {1086, "1a2b3"}, {1010, "1a2b3"}, {1011, "1a2b3"}, {1009, "1a2b3"},
  };
  for (const auto& [id, expected] : edits) {
    QLineEdit* edit = Control<QLineEdit>(id);
    // Some fields start with a default, such as 1 in 1033 and 75 in 1062, which would mix with the
    // typed keys.
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("1a2b3"));
    EXPECT_EQ(edit->text().toStdString(), expected) << id;
  }
}

TEST_F(PageSetupPageTest, ExtraTextTakesLineBreaksUpTo1024Bytes) {
  auto* extra = Control<QPlainTextEdit>(1060);
  QTest::keyClicks(extra, QStringLiteral("ab"));
  QTest::keyClick(extra, Qt::Key_Return);
  QTest::keyClicks(extra, QStringLiteral("cd"));
  page.UpdateData(true);
  EXPECT_EQ(settings.extraText, "ab\ncd");

  // "é" takes two of the 1024 bytes: the typing that does not fit is refused, the caret stays.
  const QString full = QString(1020, QLatin1Char('x')) + QStringLiteral("\u00e912");
  // 1020 bytes plus two for the accented letter plus 1 and 2 make exactly 1024, so the final 3 is
  // refused.
  extra->setPlainText(QString(1020, QLatin1Char('x')));
  extra->moveCursor(QTextCursor::End);
  TypeText(extra, QStringLiteral("\u00e9123"));
  EXPECT_EQ(extra->toPlainText(), full);
  // With the box full, a letter and a line break in the middle must both be refused, and the caret
  // must stay at position 1 rather than move as if they had gone in.
  extra->moveCursor(QTextCursor::Start);
  extra->moveCursor(QTextCursor::Right);
  QTest::keyClicks(extra, QStringLiteral("Z"));
  QTest::keyClick(extra, Qt::Key_Return);
  EXPECT_EQ(extra->toPlainText(), full);
  EXPECT_EQ(extra->textCursor().position(), 1);

  // A paste takes what fits; over a selection it may take the selection's room.
  extra->setPlainText(QString(1020, QLatin1Char('x')));
  // 1020 bytes leave room for four, so PAST goes in and E is cut. With everything selected, the
  // 1024 bytes being replaced count as free and all five letters fit.
  extra->moveCursor(QTextCursor::Start);
  QApplication::clipboard()->setText(QStringLiteral("PASTE"));
  extra->paste();
  EXPECT_EQ(extra->toPlainText(), QStringLiteral("PAST") + QString(1020, QLatin1Char('x')));
  extra->selectAll();
  extra->paste();
  EXPECT_EQ(extra->toPlainText(), QStringLiteral("PASTE"));
  page.UpdateData(true);
  EXPECT_EQ(settings.extraText, "PASTE");
}

TEST_F(PageSetupPageTest, ExtraTextKeepsItsLineEndsWhenNotEdited) {
  auto* extra = Control<QPlainTextEdit>(1060);
  // Covers CRLF, a lone CR and a mixture. The text box holds breaks as plain line feeds, so
  // copying its text back unconditionally would rewrite each of these settings.
  for (const std::string text : {"one\r\ntwo", "one\rtwo\r\n", "a\n\r\nb\r"}) {
    settings.extraText = text;
    page.UpdateData(false);
    page.UpdateData(true);
    EXPECT_EQ(settings.extraText, text);
  }
  // Once edited, the box's text is the setting, with its line breaks as the box holds them.
  settings.extraText = "one\r\ntwo";
  page.UpdateData(false);
  extra->moveCursor(QTextCursor::End);
  QTest::keyClicks(extra, QStringLiteral("!"));
  page.UpdateData(true);
  EXPECT_EQ(settings.extraText, "one\ntwo!");
}

TEST_F(PageSetupPageTest, UpdateDataExchangesEveryBoundEditBothWays) {
  const std::pair<int, std::string PageSetupSettings::*> edits[] = {
      {1010, &PageSetupSettings::startFileName}, {1009, &PageSetupSettings::headerText},
      {1011, &PageSetupSettings::pageTitle},     {1033, &PageSetupSettings::startNumber},
      {1040, &PageSetupSettings::headerBorder},  {1038, &PageSetupSettings::headerPadding},
      {1039, &PageSetupSettings::headerSpacing}, {1062, &PageSetupSettings::headerWidth},
      {1084, &PageSetupSettings::hrSize},        {1086, &PageSetupSettings::hrWidth},
  };
  // The fields get 11 to 20: distinct, so two swapped bindings would show up, and numeric, so the
  // digits-only fields can hold them.
  int n = 10;
  for (const auto& [id, setting] : edits)
    settings.*setting = std::to_string(++n);
  settings.extraText = "line one\nline two";
  const PageSetupSettings expected = settings;
  page.UpdateData(false);
  for (const auto& [id, setting] : edits) {
    EXPECT_EQ(Control<QLineEdit>(id)->text().toStdString(), settings.*setting) << id;
  }
  EXPECT_EQ(Control<QPlainTextEdit>(1060)->toPlainText(), QStringLiteral("line one\nline two"));

  // Overwrites what the edits are to restore; without this, a read that did nothing would still
  // match the expected settings.
  for (const auto& [id, setting] : edits)
    settings.*setting = "stale";
  settings.extraText.clear();
  page.UpdateData(true);
  EXPECT_EQ(settings, expected);
}

TEST_F(PageSetupPageTest, LoadWithBothPlacementsOffShowsAboveImagesChecked) {
  // Every field is zero, so both placements are off, and the start number loads as 0 instead of
  // the default 1.
  ConfigRecord empty{};
  SetFromConfigRecord(all, empty, messages);  // the load shows the rule's message
  page.ShowLoadedSettings();

  // Exactly one message: the load has already given it, and showing the loaded settings must not
  // repeat it.
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{kRuleMessage});
  EXPECT_TRUE(Check(1057)->isChecked());
  EXPECT_FALSE(Check(1058)->isChecked());
  EXPECT_FALSE(Check(1061)->isChecked());
  EXPECT_TRUE(Check(1083)->isEnabled());
  EXPECT_FALSE(Check(1089)->isEnabled());
  EXPECT_EQ(Control<QLineEdit>(1033)->text(), QStringLiteral("0"));
}

TEST_F(PageSetupPageTest, ShowLoadedSettingsShowsFlagsColoursAndFont) {
  // Written directly into the settings, bypassing the controls, as a load does. One placement
  // stays on, so no rule message is expected.
  settings.pageLinksAbove = false;
  settings.pageLinksBelow = true;
  settings.hrAboveTopLinks = true;
  settings.hrShade = true;
  settings.openImageInNewWindow = false;
  settings.hrColour.SetText("ff8000");
  settings.headerFontFace = "<i>Arial";
  settings.headerFontSize = 3;
  settings.headerFontUnderline = true;
  settings.headerFontColour.SetText("00FF00");
  settings.headerText = "Holiday";
  page.ShowLoadedSettings();

  EXPECT_TRUE(messages.shown.empty());
  EXPECT_FALSE(Check(1057)->isChecked());
  EXPECT_TRUE(Check(1058)->isChecked());
  // A top rule box shows its loaded flag even though it is disabled while the links are not above
  // the images.
  EXPECT_TRUE(Check(1083)->isChecked());
  EXPECT_FALSE(Check(1083)->isEnabled());
  EXPECT_TRUE(Check(1088)->isEnabled());
  EXPECT_TRUE(Check(1085)->isChecked());
  EXPECT_FALSE(Check(1061)->isChecked());
  EXPECT_EQ(SwatchPixel(1092), QColor(0xFF, 0x80, 0x00));
  // A face from a file is shown as it stands, not read as markup.
  EXPECT_EQ(Description(), QStringLiteral("<i>Arial (3 R U)"));
  EXPECT_EQ(Control<QLabel>(1025)->textFormat(), Qt::PlainText);
  EXPECT_EQ(Control<QLabel>(1025)->palette().color(QPalette::WindowText), QColor(0, 255, 0));
  EXPECT_EQ(Control<QLineEdit>(1009)->text(), QStringLiteral("Holiday"));
  // Showing the flags does not run the toggle handlers: the settings stay as loaded.
  EXPECT_FALSE(settings.pageLinksAbove);
  EXPECT_TRUE(settings.pageLinksBelow);
}

// In a plain QDialog Return can accept and Escape rejects, and either would hide the page.
// Visibility is the check that catches Escape, since a rejected dialog also has result 0.
TEST_F(PageSetupPageTest, EnterAndEscapeInsideThePageDoNothing) {
  QLineEdit* edit = Control<QLineEdit>(1010);
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    QTest::keyClick(edit, key);
    EXPECT_TRUE(page.isVisible()) << key;
  }
  EXPECT_EQ(page.result(), 0);
}

}  // namespace
}  // namespace orv::test
