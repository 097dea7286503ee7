/*
 * Wraps the compiled-in pixel array in a QImage, then turns that into the pixmap behind the icon.
 */
#include "gui/ProgramIcon.h"

#include <QImage>
#include <QPixmap>

namespace orv::gui {

QIcon ProgramIcon() {
  const QImage image(reinterpret_cast<const uchar*>(kProgramIconPixels), kProgramIconWidth,
                     kProgramIconHeight, QImage::Format_ARGB32);
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace orv::gui
