#include "gui/ScreenFit.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace orv::gui {

namespace {

// What a window manager's border takes on each side, beyond the title bar.
constexpr int kFrameBorder = 8;

}  // namespace

void FitToScreen(QWidget* window) {
  const QScreen* screen = window->screen();
  if (screen == nullptr)
    return;
  const QSize room =
      screen->availableGeometry().size() -
      QSize(2 * kFrameBorder,
            window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * kFrameBorder);
  const QSize wanted = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
  window->resize(wanted.boundedTo(room).expandedTo(window->minimumSizeHint()));
}

}  // namespace orv::gui
