// Dialog layouts written in dialog units, the font-relative grid the windows were designed on:
// a horizontal unit is a quarter of the font's average character width, a vertical unit an
// eighth of its height. Each helper creates one control at its place and names it by its id.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace orv::gui {

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  int X(int units) const;
  int Y(int units) const;
  QRect Rect(int x, int y, int width, int height) const;
  QSize Size(int width, int height) const;

 private:
  int charWidth_;
  int charHeight_;
};

// Controls without an id (static labels, group boxes) pass id 0 and stay unnamed.
QLabel* AddLabel(QWidget* parent, const DialogUnits& du, const QString& text, QRect units,
                 int id = 0);
QGroupBox* AddGroupBox(QWidget* parent, const DialogUnits& du, const QString& title, QRect units);
QLineEdit* AddEdit(QWidget* parent, const DialogUnits& du, int id, QRect units);
QPushButton* AddButton(QWidget* parent, const DialogUnits& du, int id, const QString& text,
                       QRect units);
QCheckBox* AddCheckBox(QWidget* parent, const DialogUnits& du, int id, const QString& text,
                       QRect units);
QRadioButton* AddRadioButton(QWidget* parent, const DialogUnits& du, int id, const QString& text,
                             QRect units);

// The object name that carries a control's id.
QString IdName(int id);
// Names a control made in code by its id, and hands it back.
template <typename W>
W* Named(W* widget, int id) {
  widget->setObjectName(IdName(id));
  return widget;
}
// A field the user reads but does not type into: read-only, and drawn on the window's
// background, as a read-only edit control is, so that it does not look editable.
void MakeReadOnly(QLineEdit* edit);

}  // namespace orv::gui
