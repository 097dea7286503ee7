#include "gui/pages/Swatch.h"

#include <QMouseEvent>
#include <QPainter>

namespace orv::gui {

Swatch::Swatch(int id, const ColourSetting& setting, QWidget* parent)
    : QFrame(parent), setting_(setting) {
  setObjectName(QString::number(id));
  setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QColor Swatch::DisplayColour() const {
  const std::optional<Rgb>& rgb = setting_.display();
  if (!rgb)
    return palette().color(QPalette::Button);
  return QColor(rgb->red, rgb->green, rgb->blue);
}

QSize Swatch::sizeHint() const {
  // Tall enough that a chosen colour is plain to see inside the sunken edge.
  const int height = std::max(14, fontMetrics().height());
  return QSize(height * 3, height);
}

void Swatch::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    painter.fillRect(contentsRect(), DisplayColour());
  }
  QFrame::paintEvent(event);
}

void Swatch::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    pressed_ = true;
  QFrame::mousePressEvent(event);
}

void Swatch::mouseReleaseEvent(QMouseEvent* event) {
  const bool wasPressed = pressed_;
  pressed_ = false;
  if (wasPressed && event->button() == Qt::LeftButton &&
      rect().contains(event->position().toPoint())) {
    emit clicked();
  }
  QFrame::mouseReleaseEvent(event);
}

}  // namespace orv::gui
