// orv: the desktop application.
#include <QApplication>

#include "gui/GalleryApp.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return orv::gui::GalleryApp().Run();
}
