// The windows' shared pieces: dialog units, the font-relative grid the windows were designed on
// (a horizontal unit is a quarter of the font's average character width, a vertical unit an
// eighth of its height), which give a window its classic size; controls named by their ids;
// the tab order.
#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <initializer_list>

class QLineEdit;
class QWidget;

namespace orv::gui {

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  int X(int units) const;
  int Y(int units) const;
  QSize Size(int width, int height) const;

 private:
  int charWidth_;
  int charHeight_;
};

// The object name that carries a control's id.
QString IdName(int id);
// Names a control made in code by its id, and hands it back.
template <typename W>
W* Named(W* widget, int id) {
  widget->setObjectName(IdName(id));
  return widget;
}
// Gives the controls of `window` named by these ids their tooltips: what a short or old label
// stands for.
struct ToolTip {
  int id;
  const char* text;
};
void SetToolTips(QWidget* window, std::initializer_list<ToolTip> tips);
// Tab goes through `widgets` in this order, the order in which the window shows them.
void SetTabOrder(std::initializer_list<QWidget*> widgets);
// A field the user reads but does not type into: read-only, and drawn on the window's
// background, as a read-only edit control is, so that it does not look editable.
void MakeReadOnly(QLineEdit* edit);

}  // namespace orv::gui
