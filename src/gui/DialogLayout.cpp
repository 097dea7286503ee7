#include "gui/DialogLayout.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace orv::gui {

namespace {

// The average width of the Latin letters, as the dialog grid has always measured it.
int AverageCharWidth(const QFontMetrics& metrics) {
  static const QString letters =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const int total = metrics.horizontalAdvance(letters);
  return std::max(1, (total / 26 + 1) / 2);
}

template <typename W>
W* Place(W* widget, const DialogUnits& du, QRect units, int id) {
  widget->setGeometry(du.Rect(units.x(), units.y(), units.width(), units.height()));
  if (id != 0)
    widget->setObjectName(IdName(id));
  return widget;
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  charWidth_ = AverageCharWidth(metrics);
  charHeight_ = std::max(1, metrics.height());
}

int DialogUnits::X(int units) const {
  return (units * charWidth_ + 2) / 4;
}
int DialogUnits::Y(int units) const {
  return (units * charHeight_ + 4) / 8;
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
  const int left = X(x);
  const int top = Y(y);
  return QRect(left, top, X(x + width) - left, Y(y + height) - top);
}

QSize DialogUnits::Size(int width, int height) const {
  return QSize(X(width), Y(height));
}

QString IdName(int id) {
  return QString::number(id);
}

QLabel* AddLabel(QWidget* parent, const DialogUnits& du, const QString& text, QRect units, int id) {
  auto* label = Place(new QLabel(text, parent), du, units, id);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

QGroupBox* AddGroupBox(QWidget* parent, const DialogUnits& du, const QString& title, QRect units) {
  return Place(new QGroupBox(title, parent), du, units, 0);
}

QLineEdit* AddEdit(QWidget* parent, const DialogUnits& du, int id, QRect units) {
  return Place(new QLineEdit(parent), du, units, id);
}

QPushButton* AddButton(QWidget* parent, const DialogUnits& du, int id, const QString& text,
                       QRect units) {
  auto* button = Place(new QPushButton(text, parent), du, units, id);
  // Enter presses the dialog's default button, not whichever button last had the focus.
  button->setAutoDefault(false);
  return button;
}

QCheckBox* AddCheckBox(QWidget* parent, const DialogUnits& du, int id, const QString& text,
                       QRect units) {
  return Place(new QCheckBox(text, parent), du, units, id);
}

QRadioButton* AddRadioButton(QWidget* parent, const DialogUnits& du, int id, const QString& text,
                             QRect units) {
  return Place(new QRadioButton(text, parent), du, units, id);
}

void MakeReadOnly(QLineEdit* edit) {
  edit->setReadOnly(true);
  QPalette palette = edit->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Window));
  edit->setPalette(palette);
}

}  // namespace orv::gui
