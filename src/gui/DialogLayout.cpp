/*
 * Converts font-relative dialog units to pixels and sets up controls found by a numeric object
 * name. DialogUnits measures the font once, and its conversions use integer arithmetic rounded to
 * the nearest pixel.
 */
#include "gui/DialogLayout.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QWidget>

namespace orv::gui {

namespace {

// The average width of the Latin letters, as the dialog grid has always measured it.
int AverageCharWidth(const QFontMetrics& metrics) {
  static const QString letters =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const int total = metrics.horizontalAdvance(letters);
  // Averages 52 letters with halves rounded up: a total of 338 gives 13, then 14 / 2 = 7. The
  // minimum of 1 keeps units from collapsing to zero.
  return std::max(1, (total / 26 + 1) / 2);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  charWidth_ = AverageCharWidth(metrics);
  charHeight_ = std::max(1, metrics.height());
}

int DialogUnits::X(int units) const {
  // Adding half the divisor rounds: 7 units at width 6 give 44 / 4 = 11.
  return (units * charWidth_ + 2) / 4;
}
int DialogUnits::Y(int units) const {
  return (units * charHeight_ + 4) / 8;
}

QSize DialogUnits::Size(int width, int height) const {
  return QSize(X(width), Y(height));
}

QString IdName(int id) {
  return QString::number(id);
}

void SetToolTips(QWidget* window, std::initializer_list<ToolTip> tips) {
  for (const ToolTip& tip : tips) {
    for (QWidget* control : window->findChildren<QWidget*>(IdName(tip.id)))
      control->setToolTip(QString::fromUtf8(tip.text));
  }
}

void SetTabOrder(std::initializer_list<QWidget*> widgets) {
  QWidget* previous = nullptr;
  for (QWidget* widget : widgets) {
    // Qt links tab stops in pairs, so the first widget only starts the chain.
    if (previous != nullptr)
      QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
}

void MakeReadOnly(QLineEdit* edit) {
  edit->setReadOnly(true);
  QPalette palette = edit->palette();
  // Each colour group has its own Base, so all three are changed.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Window));
  edit->setPalette(palette);
}

}  // namespace orv::gui
