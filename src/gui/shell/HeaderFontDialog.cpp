#include "gui/shell/HeaderFontDialog.h"

#include <cstdlib>
#include <limits>

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/ScreenFit.h"

namespace orv::gui {

namespace {

// The font database calls only italic styles italic; an oblique style slants just the same.
bool IsSlanted(const QString& family, const QString& style) {
  return QFontDatabase::italic(family, style) ||
         style.contains(QLatin1String("Oblique"), Qt::CaseInsensitive) ||
         style.contains(QLatin1String("Italic"), Qt::CaseInsensitive);
}

// The font dialog selects a style by its name and falls back to the family's first style
// ("Bold Italic", "Oblique") when no name matches, as the generic "Normal" matches neither
// "Roman" nor "Book". So name the family's own style closest to the preset: the same slant,
// the nearest weight, normal width before condensed or expanded.
QString ClosestStyle(const QString& family, int weight, bool italic) {
  QString best;
  int bestScore = std::numeric_limits<int>::max();
  for (const QString& style : QFontDatabase::styles(family)) {
    int score = std::abs(QFontDatabase::weight(family, style) - weight);
    if (IsSlanted(family, style) != italic)
      score += 10000;
    for (const char* width : {"Condensed", "Narrow", "Expanded", "Extended"}) {
      if (style.contains(QLatin1String(width), Qt::CaseInsensitive))
        score += 1;
    }
    if (score < bestScore) {
      bestScore = score;
      best = style;
    }
  }
  return best;
}

QFont PresetFont(const FontPreset& preset) {
  const QString family = QString::fromStdString(preset.face);
  QFont font(family);
  if (preset.pointSizeTenths > 0)
    font.setPointSizeF(preset.pointSizeTenths / 10.0);
  font.setWeight(static_cast<QFont::Weight>(preset.weight));
  font.setItalic(preset.italic);
  font.setUnderline(preset.underline);
  font.setStrikeOut(preset.strikeout);
  const QString style = ClosestStyle(family, preset.weight, preset.italic);
  if (!style.isEmpty())
    font.setStyleName(style);
  return font;
}

// The font dialog shown as a part of the header-font dialog. Enter and Escape inside it would
// close only the font dialog and leave an empty window behind; they close the whole dialog
// instead, as its OK and Cancel.
class EmbeddedFontDialog : public QFontDialog {
 public:
  explicit EmbeddedFontDialog(QDialog* outer) : QFontDialog(outer), outer_(outer) {}
  void done(int result) override { outer_->done(result); }

 protected:
  // The font dialog's own OK button is hidden, so Enter would do nothing in its fields.
  void keyPressEvent(QKeyEvent* event) override {
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
      accept();
      return;
    }
    QFontDialog::keyPressEvent(event);
  }

 private:
  QDialog* outer_;
};

}  // namespace

QString BrowserFamily(const QString& family) {
  // Qt names a family installed from more than one foundry "Nimbus Sans [urw]"; a browser
  // knows it as "Nimbus Sans" and would match nothing by the longer name.
  if (family.endsWith(QLatin1Char(']'))) {
    const qsizetype open = family.lastIndexOf(QLatin1String(" ["));
    if (open > 0)
      return family.left(open);
  }
  return family;
}

HeaderFontDialog::HeaderFontDialog(const FontPreset& preset, QWidget* parent)
    : QDialog(parent), presetFace_(QString::fromStdString(preset.face)) {
  setWindowTitle(tr("Font"));
  fontDialog_ = new EmbeddedFontDialog(this);
  fontDialog_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
  // Shown inside this dialog rather than as a window of its own.
  fontDialog_->setWindowFlags(Qt::Widget);
  fontDialog_->setSizeGripEnabled(false);
  fontDialog_->setCurrentFont(PresetFont(preset));
  // A face that is not installed has no row in the list, which then selects another one. The
  // face field still names the stored face, and OK keeps it unless the user picks a face.
  shownFamily_ = fontDialog_->currentFont().family();
  if (BrowserFamily(shownFamily_) == BrowserFamily(presetFace_)) {
    // A face stored with its foundry by an older version comes back without it.
    presetFace_ = BrowserFamily(shownFamily_);
  } else {
    for (QLineEdit* edit : fontDialog_->findChildren<QLineEdit*>()) {
      if (edit->text() == shownFamily_) {
        edit->setText(presetFace_);
        break;
      }
    }
  }

  colourButton_ = new QPushButton(tr("Color..."));
  colourButton_->setObjectName(QStringLiteral("colour"));
  colourButton_->setAutoDefault(false);
  connect(colourButton_, &QPushButton::clicked, this, &HeaderFontDialog::ChooseColour);
  SetColour(Qt::black);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* colourRow = new QHBoxLayout;
  colourRow->addWidget(new QLabel(tr("Color:")));
  colourRow->addWidget(colourButton_);
  colourRow->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fontDialog_);
  layout->addLayout(colourRow);
  layout->addWidget(buttons);
  FitToScreen(this);
}

FontChoice HeaderFontDialog::Choice() const {
  const QFont font = fontDialog_->currentFont();
  FontChoice choice;
  choice.face =
      (font.family() == shownFamily_ ? presetFace_ : BrowserFamily(font.family())).toStdString();
  choice.weight = font.weight();
  choice.italic = font.italic();
  choice.underline = font.underline();
  choice.strikeout = font.strikeOut();
  choice.pointSizeTenths = qRound(font.pointSizeF() * 10);
  choice.colour = Rgb{static_cast<uint8_t>(colour_.red()), static_cast<uint8_t>(colour_.green()),
                      static_cast<uint8_t>(colour_.blue())};
  return choice;
}

void HeaderFontDialog::SetColour(const QColor& colour) {
  colour_ = colour;
  const int side = fontMetrics().height() - 4;
  QPixmap sample(side * 2, side);
  sample.fill(colour_);
  colourButton_->setIcon(QIcon(sample));
  colourButton_->setIconSize(sample.size());
}

void HeaderFontDialog::ChooseColour() {
  const QColor chosen = QColorDialog::getColor(colour_, this, tr("Color"));
  if (chosen.isValid())
    SetColour(chosen);
}

std::optional<FontChoice> RunHeaderFontDialog(const FontPreset& preset, QWidget* parent) {
  HeaderFontDialog dialog(preset, parent);
  if (dialog.exec() != QDialog::Accepted)
    return std::nullopt;
  return dialog.Choice();
}

}  // namespace orv::gui
