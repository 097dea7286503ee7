// A control made from a row of the settings table alone. The rows with ranges are made here for
// the test, bound to settings that exist, as a setting of ORV's own with that range would be.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QWidget>

#include "core/settings/SettingsTable.h"
#include "gui/DialogLayout.h"
#include "gui/pages/PageWidgets.h"
#include "gui/support/FakeChoosers.h"

namespace orv::test {
namespace {

// Works on a copy, so the table keeps its own range. The name and the bound setting stay those of
// the existing row, which must be one that FindSetting knows, as its result is dereferenced.
SettingInfo RowOf(std::string_view existing, SettingRange range) {
  SettingInfo row = *FindSetting(existing);
  row.range = range;
  return row;
}

class SettingControlsTest : public ::testing::Test {
 protected:
  SettingControlsTest() { page.show(); }

  template <typename W>
  W* Add(int id, const SettingInfo& row, const char* label = "") {
    auto* control = qobject_cast<W*>(controls.Setting(id, row, settings, label));
    EXPECT_NE(control, nullptr) << row.name;
    // setParent() hides a widget, so show() has to come after it. The page is already shown by the
    // constructor, which makes the control visible at once.
    control->setParent(&page);
    control->show();
    EXPECT_EQ(control->objectName(), gui::IdName(id));
    return control;
  }

  // The page and the choosers stand before controls because its initializer takes both, and
  // members are built in the order they are declared.
  QWidget page;
  FakeChoosers choosers;
  gui::PageControls controls{&page, choosers};
  GallerySettings settings;
};

TEST_F(SettingControlsTest, TextsAndNumbersGetEditsLimitedByTheirRange) {
  auto* any = Add<QLineEdit>(1, *FindSetting("headerText"));
  auto* shortText = Add<QLineEdit>(2, RowOf("pageTitle", AtMostBytes(5)));
  auto* bounded = Add<QLineEdit>(3, RowOf("imageRows", Between(1, 12)));
  auto* unbounded = Add<QLineEdit>(4, *FindSetting("hrSize"));
  // Exchange(false) loads the settings into the controls and Exchange(true) reads them back. The
  // keys typed in between are added to the values loaded here.
  controls.Exchange(false);
  for (QLineEdit* edit : {any, shortText, bounded, unbounded})
    QTest::keyClicks(edit, QStringLiteral("ab1234"));
  controls.Exchange(true);
  EXPECT_EQ(settings.pageSetup.headerText, "ab1234");
  // Five bytes are allowed and six characters typed, so the final 4 is refused.
  EXPECT_EQ(settings.pageSetup.pageTitle, "ab123");
  // The field starts as "4", refuses a and b, takes 1 and is then full. The result lies above 12:
  // the edit limits the digits, not the value.
  EXPECT_EQ(settings.imageLayout.imageRows, "41");  // digits only, two of them after the "4"
  EXPECT_EQ(settings.pageSetup.hrSize, "2ab1234");  // a number as typed, as its page keeps it

  settings.pageSetup.headerText = "from a file";
  controls.Exchange(false);
  EXPECT_EQ(any->text().toStdString(), "from a file");
}

TEST_F(SettingControlsTest, WordsGetAListAndWholeNumbersASpinBox) {
  auto* words = Add<QComboBox>(1, RowOf("pageTitle", OneOf("name|date|caption")));
  auto* size = Add<QSpinBox>(2, RowOf("headerFontSize", Between(1, 7)));
  EXPECT_EQ(words->count(), 3);
  EXPECT_EQ(size->minimum(), 1);
  EXPECT_EQ(size->maximum(), 7);
  settings.pageSetup.pageTitle = "date";
  settings.pageSetup.headerFontSize = 3;
  controls.Exchange(false);
  EXPECT_EQ(words->currentText().toStdString(), "date");
  EXPECT_EQ(size->value(), 3);
  // Index 2 is the third word of the range, "caption".
  words->setCurrentIndex(2);
  // A spin box brings a value outside its range to the nearest end, so 9 is stored as 7.
  size->setValue(9);
  controls.Exchange(true);
  EXPECT_EQ(settings.pageSetup.pageTitle, "caption");
  EXPECT_EQ(settings.pageSetup.headerFontSize, 7);
}

TEST_F(SettingControlsTest, FlagsGetACheckBoxAndColoursAButtonOverASwatch) {
  auto* flag = Add<QCheckBox>(1, *FindSetting("typeJpeg"), "jpeg");
  EXPECT_EQ(flag->text().toStdString(), "jpeg");
  // The click alone changes the setting; no Exchange(true) is needed.
  QTest::mouseClick(flag, Qt::LeftButton);
  EXPECT_TRUE(settings.paths.typeJpeg);

  // Add() does not fit here: the control returned is a container, with the button under the id
  // given and the swatch under the next one. A colour row therefore takes two ids.
  QWidget* colour = controls.Setting(10, *FindSetting("hrColour"), settings, "Color");
  colour->setParent(&page);
  colour->show();
  auto* button = colour->findChild<QPushButton*>(gui::IdName(10));
  ASSERT_NE(button, nullptr);
  ASSERT_NE(colour->findChild<QWidget*>(gui::IdName(11)), nullptr) << "the swatch";
  // The queued colour is written as two hex digits per channel: 255, 0 and 16 give FF, 00 and 10.
  choosers.colours = {Rgb{255, 0, 16}};
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(settings.pageSetup.hrColour.text(), "FF0010");
}

}  // namespace
}  // namespace orv::test
