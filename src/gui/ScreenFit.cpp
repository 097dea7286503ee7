#include "gui/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace orv::gui {

namespace {

// What a window manager's border takes on each side, beyond the title bar.
constexpr int kFrameBorder = 8;

// What a window manager's frame adds to a window's size.
QSize Frame(const QWidget* window) {
  return QSize(2 * kFrameBorder,
               window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * kFrameBorder);
}

// The room a screen leaves a window inside its frame.
QSize Room(const QScreen* screen, const QWidget* window) {
  return screen->availableGeometry().size() - Frame(window);
}

}  // namespace

void FitToScreen(QWidget* window) {
  const QScreen* screen = window->screen();
  if (screen == nullptr)
    return;
  const QSize wanted = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
  window->resize(wanted.boundedTo(Room(screen, window)).expandedTo(window->minimumSizeHint()));
}

void RestorePlace(QWidget* window, const WindowPlace& place) {
  if (!place.known())
    return;
  // The screen it stood on, if that is still there; else the one it would open on.
  const QScreen* screen = QGuiApplication::screenAt(QPoint(place.x, place.y));
  if (screen == nullptr)
    screen = window->screen();
  if (screen == nullptr)
    return;
  const QRect available = screen->availableGeometry();
  const QSize size = QSize(place.width, place.height)
                         .boundedTo(Room(screen, window))
                         .expandedTo(window->minimumSizeHint());
  // Wholly on the screen, its frame included.
  const QSize framed = size + Frame(window);
  const int right =
      std::max(available.left(), available.left() + available.width() - framed.width());
  const int bottom =
      std::max(available.top(), available.top() + available.height() - framed.height());
  window->resize(size);
  window->move(std::clamp(place.x, available.left(), right),
               std::clamp(place.y, available.top(), bottom));
  if (place.maximized)
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

WindowPlace PlaceOf(const QWidget* window) {
  if (window->windowHandle() == nullptr)
    return {};
  WindowPlace place;
  place.maximized = window->isMaximized();
  // The place is kept as move() takes it, frame included; the normal geometry of a maximised
  // window is its client area, which starts the frame's width further in.
  const QPoint frameOffset = window->geometry().topLeft() - window->pos();
  const QRect normal = place.maximized ? window->normalGeometry().translated(-frameOffset)
                                       : QRect(window->pos(), window->size());
  place.x = normal.x();
  place.y = normal.y();
  place.width = normal.width();
  place.height = normal.height();
  return place;
}

}  // namespace orv::gui
