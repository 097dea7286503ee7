#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "core/settings/ConfigFile.h"
#include "core/settings/Settings.h"
#include "gui/pages/LinksScriptsPage.h"
#include "gui/support/FakeChoosers.h"
#include "gui/support/PageTestHelpers.h"
#include "support/RecordingMessages.h"

namespace orv::test {
namespace {

class LinksScriptsPageTest : public ::testing::Test {
 protected:
  LinksScriptsPageTest() { page.show(); }

  QLineEdit* Edit(int id) { return PageControl<QLineEdit>(page, id); }
  void Click(int id) { ClickControl(page, id); }

  GallerySettings all;
  // A reference into all, so that a load filling the whole GallerySettings also reaches the struct
  // the page is bound to.
  LinksScriptsSettings& settings = all.linksScripts;
  RecordingMessages messages;
  FakeDesktop desktop;
  FakeChoosers choosers;
  // Built from the four members above, so it stays below them: members are constructed in this
  // order and destroyed in reverse.
  gui::LinksScriptsPage page{settings, messages, desktop, choosers};
};

// Ties a path's edit and its two buttons to the setting they change; the member pointer lets one
// loop check every row.
struct FileField {
  int edit;
  int editButton;
  int chooseButton;
  std::string LinksScriptsSettings::*setting;
};

const FileField kFileFields[] = {
    {1045, 1079, 1076, &LinksScriptsSettings::linksFile},
    {1074, 1080, 1077, &LinksScriptsSettings::headSectionFile},
    {1075, 1081, 1078, &LinksScriptsSettings::bodySectionFile},
    {1087, 1091, 1090, &LinksScriptsSettings::imagesHrefFile},
};

TEST_F(LinksScriptsPageTest, StartsWithTheDefaults) {
  EXPECT_EQ(Edit(1063)->text(), QStringLiteral("50"));
  EXPECT_EQ(Edit(1049)->text(), QStringLiteral("0"));
  EXPECT_EQ(Edit(1045)->text(), QString());
  EXPECT_FALSE(PageControl<QCheckBox>(page, 1098)->isChecked());
}

TEST_F(LinksScriptsPageTest, ChooseButtonsFillTheirFieldAndSetting) {
  for (const FileField& f : kFileFields) {
    const std::string path = "/tmp/gallery files/snippet " + std::to_string(f.edit) + ".txt";
    choosers.files.push_back(path);
    Click(f.chooseButton);
    EXPECT_EQ(Edit(f.edit)->text().toStdString(), path) << f.chooseButton;
    EXPECT_EQ(settings.*f.setting, path) << f.chooseButton;

    // The setting must still hold the path from the first click: a cancel may not clear it.
    choosers.files.push_back(std::nullopt);  // cancelled
    Click(f.chooseButton);
    EXPECT_EQ(settings.*f.setting, path) << f.chooseButton;
  }
  // Four fields with two clicks each; a cancelled choice is recorded as well.
  ASSERT_EQ(choosers.fileSpecs.size(), 8u);
  EXPECT_FALSE(choosers.fileSpecs[0].save);
  EXPECT_EQ(choosers.fileSpecs[0].filter, "Text Files (*.txt)");
}

TEST_F(LinksScriptsPageTest, EditButtonsOpenTheFieldInTheTextEditor) {
  for (const FileField& f : kFileFields) {
    // The row before left two entries here, and the next check expects just one.
    desktop.edited.clear();
    Click(f.editButton);  // empty field: an editor without a file, the setting stays empty
    EXPECT_EQ(desktop.edited, std::vector<std::string>{""}) << f.editButton;
    EXPECT_EQ(settings.*f.setting, "") << f.editButton;

    // The directory does not exist, yet no message may appear: the page hands the path on without
    // looking for the file.
    const std::string path = "/no such dir/new " + std::to_string(f.edit) + ".txt";
    Edit(f.edit)->setText(QString::fromStdString(path));
    Click(f.editButton);
    EXPECT_EQ(desktop.edited.back(), path) << f.editButton;
    EXPECT_EQ(settings.*f.setting, path) << f.editButton;
  }
  EXPECT_TRUE(messages.shown.empty());

  // The first edit still holds its path from the loop, so the text ends in "/no such dir/new
  // 1045.txt: No such file or directory".
  desktop.succeed = false;
  Click(1079);
  EXPECT_EQ(messages.Texts(),
            std::vector<std::string>{"Error opening file!\n" + Edit(1045)->text().toStdString() +
                                     ": No such file or directory"});
}

TEST_F(LinksScriptsPageTest, ColourButtonsSetTheirSettingAndSwatchesClearIt) {
  const struct {
    int button;
    int swatch;
    ColourSetting LinksScriptsSettings::*setting;
  } colours[] = {
      {1046, 1047, &LinksScriptsSettings::linksTableBgColour},
      {1048, 1056, &LinksScriptsSettings::linksCellBgColour},
      {1054, 1052, &LinksScriptsSettings::linksBorderLight},
      {1055, 1053, &LinksScriptsSettings::linksBorderDark},
  };
  for (const auto& c : colours) {
    // Black gives "000000" while no colour gives "", so the test tells the two apart.
    choosers.colours.push_back(Rgb{0, 0, 0});
    Click(c.button);
    EXPECT_EQ((settings.*c.setting).text(), "000000") << c.button;
    EXPECT_EQ(SwatchPixel(page, c.swatch), QColor(Qt::black)) << c.swatch;
    Click(c.swatch);
    EXPECT_EQ((settings.*c.setting).text(), "") << c.swatch;
    EXPECT_EQ(SwatchPixel(page, c.swatch), page.palette().color(QPalette::Button)) << c.swatch;
  }
  // Setting and clearing cancel out; a button that also wrote to another setting would show up
  // here.
  EXPECT_EQ(settings, GallerySettings().linksScripts);
}

TEST_F(LinksScriptsPageTest, TableNumbersTakeDigitsOnlyButWidthTakesAnyText) {
  const std::pair<int, const char*> edits[] = {
      {1049, "50"}, {1050, "50"}, {1051, "50"}, {1063, "50%"}};
  for (const auto& [id, expected] : edits) {
    Edit(id)->clear();
    // Typed key by key, because setText would bypass an edit's validator. The first three drop the
    // "%" and keep "50".
    QTest::keyClicks(Edit(id), QStringLiteral("50%"));
    EXPECT_EQ(Edit(id)->text().toStdString(), expected) << id;
  }
}

TEST_F(LinksScriptsPageTest, UpdateDataExchangesEveryBoundEditBothWays) {
  const std::pair<int, std::string LinksScriptsSettings::*> edits[] = {
      {1045, &LinksScriptsSettings::linksFile},
      {1049, &LinksScriptsSettings::linksPadding},
      {1050, &LinksScriptsSettings::linksSpacing},
      {1051, &LinksScriptsSettings::linksBorder},
      {1063, &LinksScriptsSettings::linksWidth},
      {1074, &LinksScriptsSettings::headSectionFile},
      {1075, &LinksScriptsSettings::bodySectionFile},
      {1087, &LinksScriptsSettings::imagesHrefFile},
  };
  // The edits get "11" to "18", all different, so two swapped bindings are noticed.
  int n = 10;
  for (const auto& [id, setting] : edits)
    settings.*setting = std::to_string(++n);
  const LinksScriptsSettings expected = settings;
  page.UpdateData(false);
  for (const auto& [id, setting] : edits) {
    EXPECT_EQ(Edit(id)->text().toStdString(), settings.*setting) << id;
    // Spoils the setting, so the final comparison passes only if UpdateData(true) reads each edit
    // back.
    settings.*setting = "stale";
  }
  page.UpdateData(true);
  EXPECT_EQ(settings, expected);
}

TEST_F(LinksScriptsPageTest, LoadKeepsUseSameFontAsHeader) {
  Click(1098);
  ASSERT_TRUE(settings.linksUseHeaderFont);
  ConfigRecord record{};
  SetFromConfigRecord(all, record, messages);
  page.ShowLoadedSettings();
  EXPECT_TRUE(PageControl<QCheckBox>(page, 1098)->isChecked());
  EXPECT_TRUE(settings.linksUseHeaderFont);
  // The default is "50"; the "0" proves that the load reached the page, so the check box was kept
  // in spite of it.
  EXPECT_EQ(Edit(1063)->text(), QStringLiteral("0"));
}

TEST_F(LinksScriptsPageTest, EnterAndEscapeInsideThePageDoNothing) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    QTest::keyClick(Edit(1045), key);
    EXPECT_TRUE(page.isVisible()) << key;
  }
  // Return may not press an Edit or Choose button either; both would leave an entry in these
  // lists.
  EXPECT_TRUE(desktop.edited.empty());
  EXPECT_EQ(choosers.fileSpecs.size(), 0u);
}

}  // namespace
}  // namespace orv::test
