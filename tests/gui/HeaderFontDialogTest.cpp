#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontDialog>

#include "gui/shell/HeaderFontDialog.h"

namespace orv::test {
namespace {

// A face the test machine has in a regular and a bold upright style, whatever their names.
std::string InstalledFace() {
  for (const QString& family : QFontDatabase::families()) {
    bool regular = false;
    bool bold = false;
    for (const QString& style : QFontDatabase::styles(family)) {
      if (QFontDatabase::italic(family, style))
        continue;
      regular = regular || QFontDatabase::weight(family, style) == 400;
      bold = bold || QFontDatabase::weight(family, style) == 700;
    }
    if (regular && bold)
      return family.toStdString();
  }
  return {};
}

TEST(HeaderFontDialogTest, IsPresetWithFaceWeightAndEffectsAndStartsAtBlack) {
  const std::string face = InstalledFace();
  ASSERT_FALSE(face.empty());
  const struct {
    FontPreset preset;
  } cases[] = {
      {FontPreset{face, 700, false, false, true}},
      {FontPreset{face, 400, false, true, false}},
  };
  for (const auto& c : cases) {
    gui::HeaderFontDialog dialog(c.preset);
    const FontChoice choice = dialog.Choice();
    EXPECT_EQ(choice.face, face);
    EXPECT_EQ(choice.weight, c.preset.weight);
    EXPECT_EQ(choice.italic, c.preset.italic);
    EXPECT_EQ(choice.underline, c.preset.underline);
    EXPECT_EQ(choice.strikeout, c.preset.strikeout);
    EXPECT_EQ(choice.colour, Rgb{});
    EXPECT_GT(choice.pointSizeTenths, 0);
  }
}

TEST(HeaderFontDialogTest, ChoiceReportsSizeInTenthsWeightAndColour) {
  const std::string face = InstalledFace();
  ASSERT_FALSE(face.empty());
  gui::HeaderFontDialog dialog(FontPreset{face});
  QFont font(QString::fromStdString(face));
  font.setPointSize(11);
  font.setWeight(QFont::Bold);
  font.setUnderline(true);
  dialog.fontDialog()->setCurrentFont(font);
  dialog.SetColour(QColor(1, 2, 171));

  const FontChoice choice = dialog.Choice();
  EXPECT_EQ(choice.pointSizeTenths, 110);
  EXPECT_EQ(choice.weight, 700);
  EXPECT_TRUE(choice.underline);
  EXPECT_FALSE(choice.strikeout);
  EXPECT_EQ(choice.colour, (Rgb{1, 2, 171}));
}

}  // namespace
}  // namespace orv::test
