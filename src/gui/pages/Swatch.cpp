/*
 * Paints a frame in the colour of a setting and turns a click or key press into a signal. The
 * setting is held by const reference, so it must outlive the swatch, and emptying it is left to
 * whoever receives clicked(). The colour is looked up at each paint, so a changed setting shows
 * after a repaint.
 */
#include "gui/pages/Swatch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace orv::gui {

Swatch::Swatch(int id, const ColourSetting& setting, QWidget* parent)
    : QFrame(parent), setting_(setting) {
  setObjectName(QString::number(id));
  setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Reachable from the keyboard too: Tab reaches it, Delete or Space clears it like a click.
  setFocusPolicy(Qt::StrongFocus);
  setToolTip(
      QStringLiteral("The colour chosen with the button above; click it (or press Delete) "
                     "for no colour"));
}

QColor Swatch::DisplayColour() const {
  const std::optional<Rgb>& rgb = setting_.display();
  if (!rgb)
    return palette().color(QPalette::Button);
  return QColor(rgb->red, rgb->green, rgb->blue);
}

// Three times as wide as high: a font height of 20 gives 60 by 20, one of 11 gives 42 by 14.
QSize Swatch::sizeHint() const {
  // Tall enough that a chosen colour is plain to see inside the sunken edge.
  const int height = std::max(14, fontMetrics().height());
  return QSize(height * 3, height);
}

void Swatch::paintEvent(QPaintEvent* event) {
  {
    // The inner scope ends this painter before QFrame::paintEvent draws the frame with its own;
    // two painters cannot be active on one widget.
    QPainter painter(this);
    painter.fillRect(contentsRect(), DisplayColour());
    if (hasFocus()) {
      QStyleOptionFocusRect option;
      option.initFrom(this);
      option.rect = contentsRect().adjusted(1, 1, -1, -1);
      option.backgroundColor = DisplayColour();
      style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
  }
  QFrame::paintEvent(event);
}

void Swatch::keyPressEvent(QKeyEvent* event) {
  // Combinations such as Shift+Delete go on to QFrame.
  if (event->modifiers() == Qt::NoModifier &&
      (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Space)) {
    emit clicked();
    return;
  }
  QFrame::keyPressEvent(event);
}

void Swatch::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    pressed_ = true;
  QFrame::mousePressEvent(event);
}

void Swatch::mouseReleaseEvent(QMouseEvent* event) {
  // A click needs press and release of the left button inside the swatch; dragging out before
  // letting go cancels it.
  const bool wasPressed = pressed_;
  pressed_ = false;
  if (wasPressed && event->button() == Qt::LeftButton &&
      rect().contains(event->position().toPoint())) {
    emit clicked();
  }
  QFrame::mouseReleaseEvent(event);
}

}  // namespace orv::gui
