// orv: the desktop application.
#include "gui/GalleryApp.h"

int main(int argc, char** argv) {
  return orv::gui::GalleryApp().Run(argc, argv);
}
