/*
 * Checks the header font chooser, which wraps Qt's font dialog: a FontPreset goes in, the wrapped
 * dialog is changed as a user would change it, and Choice() is read back. The tests work with the
 * fonts installed on the machine, so two helpers first search the font database for suitable
 * families. Face names are compared without the foundry suffix that Qt may add.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QTest>

#include "gui/shell/HeaderFontDialog.h"

namespace orv::test {
namespace {

// Tells upright styles from slanted ones. The style name is looked at too, so a face counts as
// slanted even where the database does not report it as italic.
bool Slanted(const QString& family, const QString& style) {
  return QFontDatabase::italic(family, style) || style.contains(QLatin1String("Oblique")) ||
         style.contains(QLatin1String("Italic"));
}

// Installed faces that have a regular and a bold upright style, whatever their style names
// ("Regular", "Roman", "Book"...) and whatever style the family lists first.
std::vector<std::string> RegularAndBoldFaces() {
  // Collects the names in database order and may return an empty list, so callers check for that
  // before using front().
  std::vector<std::string> faces;
  for (const QString& family : QFontDatabase::families()) {
    bool regular = false;
    bool bold = false;
    for (const QString& style : QFontDatabase::styles(family)) {
      if (Slanted(family, style))
        continue;
      // The flags add up over all upright styles of the family, and only exact weights count: a
      // family with 400 and 600 but no 700 is left out.
      regular = regular || QFontDatabase::weight(family, style) == 400;
      bold = bold || QFontDatabase::weight(family, style) == 700;
    }
    if (regular && bold)
      faces.push_back(family.toStdString());
    // Twelve faces are enough and keep the run short, as the preset test opens two dialogs for
    // each: 24 at most.
    if (faces.size() == 12)
      break;
  }
  return faces;
}

TEST(HeaderFontDialogTest, IsPresetWithFaceWeightAndEffectsAndStartsAtBlack) {
  const std::vector<std::string> faces = RegularAndBoldFaces();
  ASSERT_FALSE(faces.empty());
  for (const std::string& face : faces) {
    // The fields are face, weight, italic, underline, strikeout and size in tenths of a point, so
    // 240 is 24 points and 80 is 8. Between them the rows set underline and strikeout both on and
    // off.
    const FontPreset presets[] = {
        {face, 400, false, true, false, 240},
        {face, 700, false, false, true, 80},
    };
    for (const FontPreset& preset : presets) {
      gui::HeaderFontDialog dialog(preset);
      const FontChoice choice = dialog.Choice();
      // The database may list the family with a foundry, which the choice leaves out, so the
      // expected name goes through the same reduction.
      EXPECT_EQ(choice.face, gui::BrowserFamily(QString::fromStdString(face)).toStdString());
      EXPECT_EQ(choice.weight, preset.weight) << face;
      EXPECT_EQ(choice.italic, preset.italic) << face;
      EXPECT_EQ(choice.underline, preset.underline) << face;
      EXPECT_EQ(choice.strikeout, preset.strikeout) << face;
      EXPECT_EQ(choice.colour, Rgb{});
      // Confirmed unchanged, the chooser keeps the size it was given.
      EXPECT_EQ(choice.pointSizeTenths, preset.pointSizeTenths) << face;
    }
  }
}

// Families installed from several foundries, as the toolkit lists them: "Nimbus Sans [urw]".
std::vector<QString> FamiliesWithAFoundry() {
  std::vector<QString> families;
  for (const QString& family : QFontDatabase::families()) {
    if (family.endsWith(QLatin1Char(']')) && family.contains(QLatin1String(" [")))
      families.push_back(family);
  }
  return families;
}

// Covers both directions: a row picked in the list gives the bare family, and a stored name with
// or without the foundry finds its row again.
TEST(HeaderFontDialogTest, TheFaceIsTheFamilyWithoutTheFoundryTheToolkitAdds) {
  const std::vector<QString> families = FamiliesWithAFoundry();
  ASSERT_FALSE(families.empty()) << "the URW fonts are installed with the test packages";
  const QString& listed = families.front();
  // Cuts at the last " [", so "Nimbus Sans [urw]" gives "Nimbus Sans".
  const std::string family = listed.left(listed.lastIndexOf(QLatin1String(" ["))).toStdString();

  // Starts from a face that is not installed, so the expected family can only come from the pick.
  gui::HeaderFontDialog picked(FontPreset{"No Such Face 4711"});
  picked.fontDialog()->setCurrentFont(QFont(listed));
  EXPECT_EQ(picked.Choice().face, family) << listed.toStdString();

  // Preset with the family, or with the name an older version stored, it stays the family.
  for (const std::string& stored : {family, listed.toStdString()}) {
    gui::HeaderFontDialog preset(FontPreset{stored});
    // Only the start is compared, because the same family may be listed under several foundries
    // and any of those rows will do.
    EXPECT_TRUE(preset.fontDialog()->currentFont().family().startsWith(
        QString::fromStdString(family + " [")))
        << stored << " shows a row of its family";
    EXPECT_EQ(preset.Choice().face, family) << stored;
  }
}

TEST(HeaderFontDialogTest, ChoiceReportsSizeInTenthsWeightAndColour) {
  const std::vector<std::string> faces = RegularAndBoldFaces();
  ASSERT_FALSE(faces.empty());
  const std::string& face = faces.front();
  gui::HeaderFontDialog dialog(FontPreset{face});
  QFont font(QString::fromStdString(face));
  // 11 points must come back as 110 tenths, and QFont::Bold as 700.
  font.setPointSize(11);
  font.setWeight(QFont::Bold);
  font.setUnderline(true);
  dialog.fontDialog()->setCurrentFont(font);
  // A QFont carries no colour, so it is set on the chooser separately from the font.
  dialog.SetColour(QColor(1, 2, 171));

  const FontChoice choice = dialog.Choice();
  EXPECT_EQ(choice.pointSizeTenths, 110);
  EXPECT_EQ(choice.weight, 700);
  EXPECT_TRUE(choice.underline);
  EXPECT_FALSE(choice.strikeout);
  EXPECT_EQ(choice.colour, (Rgb{1, 2, 171}));
}

// Sends each key to a list and to an edit inside the embedded font dialog, since either could
// swallow the key or close only the inner dialog.
TEST(HeaderFontDialogTest, EnterAndEscapeInsideTheFontDialogAreOkAndCancel) {
  const std::vector<std::string> faces = RegularAndBoldFaces();
  ASSERT_FALSE(faces.empty());
  for (const auto& [key, result] :
       {std::pair{Qt::Key_Return, QDialog::Accepted}, std::pair{Qt::Key_Enter, QDialog::Accepted},
        std::pair{Qt::Key_Escape, QDialog::Rejected}}) {
    for (bool inList : {true, false}) {
      SCOPED_TRACE(std::to_string(key) + (inList ? " in a list" : " in the size field"));
      gui::HeaderFontDialog dialog(FontPreset{faces.front()});
      // A new QDialog already has the result 0, which equals Rejected. With -1 the Escape case
      // passes only if the key really set a result.
      dialog.setResult(-1);
      dialog.show();
      QWidget* target = nullptr;
      if (inList) {
        // value(0) gives null when there is no list, which the assertion below reports.
        target = dialog.fontDialog()->findChildren<QAbstractItemView*>().value(0);
      } else {
        for (QLineEdit* edit : dialog.fontDialog()->findChildren<QLineEdit*>()) {
          // Read-only edits are passed over, and the first one that can be typed into is kept.
          if (!edit->isReadOnly() && target == nullptr)
            target = edit;
        }
      }
      ASSERT_NE(target, nullptr);
      target->setFocus();
      QTest::keyClick(target, key);
      EXPECT_EQ(dialog.result(), result);
      EXPECT_FALSE(dialog.isVisible());
      // The lists stay in place: the font dialog never closes on its own.
      EXPECT_TRUE(dialog.fontDialog()->isVisibleTo(&dialog));
    }
  }
}

// Follows a stored face that this machine lacks: it is reported unchanged through changes of
// effect and colour, and gives way only to a different family.
TEST(HeaderFontDialogTest, AFaceThatIsNotInstalledIsShownAndKeptUntilAnotherIsPicked) {
  const std::string stored = "No Such Face 4711";
  gui::HeaderFontDialog dialog(FontPreset{stored, 400, false, false, false});
  EXPECT_EQ(dialog.Choice().face, stored);
  bool shown = false;
  // The name may stand in any of the font dialog's edits, so all are searched.
  for (QLineEdit* edit : dialog.fontDialog()->findChildren<QLineEdit*>())
    shown = shown || edit->text().toStdString() == stored;
  EXPECT_TRUE(shown);

  // New effects or a colour alone keep the stored face.
  QFont shownFont = dialog.fontDialog()->currentFont();
  // Changes a copy of the current font, so the family stays as it was and only the effect differs.
  shownFont.setUnderline(true);
  dialog.fontDialog()->setCurrentFont(shownFont);
  dialog.SetColour(Qt::red);
  EXPECT_EQ(dialog.Choice().face, stored);
  EXPECT_TRUE(dialog.Choice().underline);

  std::string other;
  for (const std::string& face : RegularAndBoldFaces()) {
    // Leaves out the family that is already current, because setting it again would not be a new
    // pick. The last face that differs is used.
    if (QString::fromStdString(face) != shownFont.family())
      other = face;
  }
  // Without a second family there is nothing to pick, so the rest is skipped, not failed.
  if (other.empty())
    GTEST_SKIP() << "only one face installed";
  dialog.fontDialog()->setCurrentFont(QFont(QString::fromStdString(other)));
  EXPECT_EQ(dialog.Choice().face, gui::BrowserFamily(QString::fromStdString(other)).toStdString());
}

}  // namespace
}  // namespace orv::test
