/*
 * Tests the Image Layout page on its own, without the main dialog. Clicks and typed keys go to
 * controls found by number, and the results are read from the settings the page was given. Radio
 * buttons, check boxes and colours write to the settings at once, while the edits are exchanged by
 * UpdateData(): false fills the controls, true reads them back. After a test changes settings
 * directly, it calls UpdateData(false) or ShowLoadedSettings() to bring the page up to date.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "core/settings/ConfigFile.h"
#include "core/settings/Settings.h"
#include "gui/pages/ImageLayoutPage.h"
#include "gui/support/FakeChoosers.h"
#include "gui/support/PageTestHelpers.h"
#include "support/RecordingMessages.h"

namespace orv::test {
namespace {

class ImageLayoutPageTest : public ::testing::Test {
 protected:
  // The page is already built here, since the members are constructed before this body runs.
  ImageLayoutPageTest() { page.show(); }

  template <typename W = QWidget>
  W* Control(int id) {
    return PageControl<W>(page, id);
  }
  QAbstractButton* Button(int id) { return Control<QAbstractButton>(id); }
  void Click(int id) { ClickControl(page, id); }
  // "Cols" and the four frame controls, in that order.
  std::vector<bool> ViewRuleEnabled() {
    std::vector<bool> enabled;
    for (int id : {1007, 1092, 1093, 1096, 1097})
      enabled.push_back(Control(id)->isEnabled());
    return enabled;
  }

  // The order of these members matters. The page takes the ones above it, so it must be built
  // after them, and being last it is also destroyed first.
  GallerySettings all;
  // Refers into "all", so a change through either name is seen by both and by the page.
  ImageLayoutSettings& settings = all.imageLayout;
  RecordingMessages messages;
  FakeDesktop desktop;
  FakeChoosers choosers;
  gui::ImageLayoutPage page{settings, all.added, messages, desktop, choosers};
};

// Expected results of ViewRuleEnabled(): in Gallery View "Cols" is enabled and the four frame
// controls are not; in Frame View it is the other way round.
const std::vector<bool> kGalleryRule = {true, false, false, false, false};
const std::vector<bool> kFrameRule = {false, true, true, true, true};

TEST_F(ImageLayoutPageTest, StartsInGalleryViewWithTheFrameControlsDisabled) {
  EXPECT_TRUE(Button(1091)->isChecked());
  EXPECT_FALSE(Button(1090)->isChecked());
  EXPECT_TRUE(Button(1092)->isChecked());
  EXPECT_FALSE(Button(1093)->isChecked());
  EXPECT_TRUE(Button(1096)->isChecked());
  EXPECT_TRUE(Button(1097)->isChecked());
  EXPECT_FALSE(Button(1059)->isChecked());
  EXPECT_EQ(ViewRuleEnabled(), kGalleryRule);
  EXPECT_EQ(Control<QLineEdit>(1034)->text(), QStringLiteral("120"));
}

// Switches from Gallery View to Frame View and back, changing frame controls in between to see
// that their states survive being disabled.
TEST_F(ImageLayoutPageTest, ViewRuleFollowsTheViewRadioButtons) {
  Click(1090);
  EXPECT_FALSE(settings.galleryView);
  EXPECT_EQ(ViewRuleEnabled(), kFrameRule);
  // "Cols" is disabled now but still shows its number.
  EXPECT_EQ(Control<QLineEdit>(1007)->text(), QStringLiteral("4"));

  // These two can be clicked only while Frame View is on; a disabled button ignores clicks.
  Click(1093);
  Click(1096);
  EXPECT_FALSE(settings.bannerFullLength);
  EXPECT_FALSE(settings.bannerResizable);

  Click(1091);
  EXPECT_TRUE(settings.galleryView);
  EXPECT_EQ(ViewRuleEnabled(), kGalleryRule);
  // Disabled frame controls keep their states.
  EXPECT_TRUE(Button(1093)->isChecked());
  EXPECT_FALSE(Button(1096)->isChecked());

  Click(1059);
  EXPECT_TRUE(settings.useFilenameAsDescription);
}

// Each colour has a button that asks the chooser and a swatch that shows the result and clears it
// when clicked.
TEST_F(ImageLayoutPageTest, ColourButtonsSetTheirSettingAndSwatchesClearIt) {
  // The pointer to member ties a pair of controls to its setting, so a button wired to the wrong
  // colour fails in its own row.
  const struct {
    int button;
    int swatch;
    ColourSetting ImageLayoutSettings::*setting;
  } colours[] = {
      {1036, 1037, &ImageLayoutSettings::imageTableBgColour},
      {1023, 1024, &ImageLayoutSettings::imageCellBgColour},
      {1029, 1030, &ImageLayoutSettings::imageBorderLight},
      {1031, 1032, &ImageLayoutSettings::imageBorderDark},
  };
  for (const auto& c : colours) {
    // Queues one answer for the click that follows. 171 is AB in hexadecimal, hence the text
    // "0102AB".
    choosers.colours.push_back(Rgb{1, 2, 171});
    Click(c.button);
    EXPECT_EQ((settings.*c.setting).text(), "0102AB") << c.button;
    EXPECT_EQ(SwatchPixel(page, c.swatch), QColor(1, 2, 171)) << c.swatch;
    Click(c.swatch);
    EXPECT_EQ((settings.*c.setting).text(), "") << c.swatch;
    // A cleared colour shows as the plain button background.
    EXPECT_EQ(SwatchPixel(page, c.swatch), page.palette().color(QPalette::Button)) << c.swatch;
  }
  // Comparing the whole structure with a fresh one shows that all four colours are cleared again
  // and that no other layout setting was touched.
  EXPECT_EQ(settings, GallerySettings().imageLayout);
}

// From "1a2b3" the letters are refused, leaving 1, 2 and 3. Rows and columns stop after two
// digits, so they end up with "12".
TEST_F(ImageLayoutPageTest, NumberEditsTakeDigitsOnlyAndRowsAndColsTwoOfThem) {
  const std::pair<int, const char*> edits[] = {
      {1006, "12"},  {1007, "12"},  {1034, "123"}, {1035, "123"},
      {1026, "123"}, {1027, "123"}, {1028, "123"},
  };
  for (const auto& [id, expected] : edits) {
    QLineEdit* edit = Control<QLineEdit>(id);
    // Old text would count towards the length limit and leave no room for the typed digits.
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("1a2b3"));
    EXPECT_EQ(edit->text().toStdString(), expected) << id;
  }
}

TEST_F(ImageLayoutPageTest, UpdateDataExchangesEveryBoundEditBothWays) {
  const std::pair<int, std::string ImageLayoutSettings::*> edits[] = {
      {1006, &ImageLayoutSettings::imageRows},    {1007, &ImageLayoutSettings::imageCols},
      {1026, &ImageLayoutSettings::imagePadding}, {1027, &ImageLayoutSettings::imageSpacing},
      {1028, &ImageLayoutSettings::imageBorder},  {1034, &ImageLayoutSettings::cellWidth},
      {1035, &ImageLayoutSettings::cellHeight},
  };
  // The seven edits get 11 to 17. As no two are alike, edits bound to each other's settings would
  // show up.
  int n = 10;
  for (const auto& [id, setting] : edits)
    settings.*setting = std::to_string(++n);
  // A copy, not a reference, because the settings are overwritten in the loop below.
  const ImageLayoutSettings expected = settings;
  page.UpdateData(false);
  for (const auto& [id, setting] : edits) {
    EXPECT_EQ(Control<QLineEdit>(id)->text().toStdString(), settings.*setting) << id;
    // Spoils the setting after its edit has been checked, so the final comparison holds only if
    // UpdateData(true) really writes it back.
    settings.*setting = "stale";
  }
  page.UpdateData(true);
  EXPECT_EQ(settings, expected);
}

TEST_F(ImageLayoutPageTest, ShowLoadedSettingsShowsRadiosChecksAndTheViewRule) {
  // A record of zeros switches everything off, the opposite of the page's starting state: Frame
  // View, no full length or resizable banner, and 0 rows.
  ConfigRecord empty{};
  SetFromConfigRecord(all, empty, messages);
  page.ShowLoadedSettings();
  EXPECT_TRUE(Button(1090)->isChecked());
  EXPECT_TRUE(Button(1093)->isChecked());
  EXPECT_FALSE(Button(1096)->isChecked());
  EXPECT_FALSE(Button(1097)->isChecked());
  EXPECT_EQ(ViewRuleEnabled(), kFrameRule);
  EXPECT_EQ(Control<QLineEdit>(1006)->text(), QStringLiteral("0"));
  EXPECT_FALSE(settings.galleryView);

  settings.galleryView = true;
  settings.useFilenameAsDescription = true;
  // FF, 80 and 00 are the 255, 128 and 0 expected on the swatch, and lower case is accepted.
  settings.imageBorderDark.SetText("ff8000");
  page.ShowLoadedSettings();
  EXPECT_TRUE(Button(1091)->isChecked());
  EXPECT_TRUE(Button(1059)->isChecked());
  EXPECT_EQ(ViewRuleEnabled(), kGalleryRule);
  EXPECT_EQ(SwatchPixel(page, 1032), QColor(0xFF, 0x80, 0x00));
}

TEST_F(ImageLayoutPageTest, LoadedRowsLongerThanTheEditLimitAreShownWhole) {
  // A record from elsewhere may hold up to 255 rows; cutting "120" to "12" in the edit would
  // change the setting at the next exchange.
  settings.imageRows = "120";
  page.ShowLoadedSettings();
  EXPECT_EQ(Control<QLineEdit>(1006)->text(), QStringLiteral("120"));
  // The value must survive the way back as well, not only be displayed.
  page.UpdateData(true);
  EXPECT_EQ(settings.imageRows, "120");

  settings.imageRows = "5";
  page.ShowLoadedSettings();
  QLineEdit* rows = Control<QLineEdit>(1006);
  // Moves the cursor behind the "5" without selecting it, so the typed digits are added. The limit
  // of two is back in force for typing: "6" fits and "7" is dropped.
  rows->end(false);
  QTest::keyClicks(rows, QStringLiteral("67"));
  EXPECT_EQ(rows->text(), QStringLiteral("56"));
}

// The keys go to an edit, where Return and Escape might otherwise act on the page around it.
TEST_F(ImageLayoutPageTest, EnterAndEscapeInsideThePageDoNothing) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    QTest::keyClick(Control<QLineEdit>(1034), key);
    EXPECT_TRUE(page.isVisible()) << key;
  }
}

// Album View is a third choice: galleryView keeps the classic one under it, and the album's
// own controls are enabled only while it is chosen.
TEST_F(ImageLayoutPageTest, AlbumViewIsAThirdChoiceThatKeepsTheClassicOne) {
  using Page = gui::ImageLayoutPage;
  // Both controls must be enabled for this to be true.
  const auto albumEnabled = [this] {
    return Control(Page::kAlbumOrder)->isEnabled() && Control(Page::kAlbumPageSize)->isEnabled();
  };
  EXPECT_FALSE(albumEnabled());
  // Chooses Frame View first, because galleryView is true at the start: only a false value that
  // stays false shows that Album View leaves it alone.
  Click(1090);
  Click(Page::kAlbumView);
  EXPECT_TRUE(all.added.albumView);
  EXPECT_FALSE(settings.galleryView);
  EXPECT_TRUE(albumEnabled());
  // The same pattern as in Gallery View, although galleryView is false: the frame controls follow
  // the view in use, not the classic choice kept under it.
  EXPECT_EQ(ViewRuleEnabled(), (std::vector<bool>{true, false, false, false, false}));

  auto* order = Control<QComboBox>(Page::kAlbumOrder);
  order->setCurrentIndex(2);
  // Setting the index from code does not emit activated(), which Qt sends only for a user's pick,
  // so the test emits it. Index 2 stands for "date".
  emit order->activated(2);
  EXPECT_EQ(all.added.albumOrder, "date");
  Click(Page::kAlbumDescending);
  EXPECT_TRUE(all.added.albumDescending);

  Click(1091);
  EXPECT_FALSE(all.added.albumView);
  EXPECT_TRUE(settings.galleryView);
  EXPECT_FALSE(albumEnabled());

  // Settings loaded with the album view on show it, and the order chosen.
  all.added.albumView = true;
  all.added.albumOrder = "name";
  page.ShowLoadedSettings();
  EXPECT_TRUE(Button(Page::kAlbumView)->isChecked());
  // galleryView is still true from the click above, yet its radio button must not be checked while
  // the album view is on.
  EXPECT_FALSE(Button(1091)->isChecked());
  // "name" is the entry at index 1, one before "date".
  EXPECT_EQ(order->currentIndex(), 1);
  EXPECT_TRUE(albumEnabled());
}

}  // namespace
}  // namespace orv::test
