// orv: the desktop application.
#include "core/options/AppLocations.h"
#include "core/platform/FileSystem.h"
#include "gui/GalleryApp.h"

int main(int argc, char** argv) {
  // The one place the desktop program looks at the environment for where ORV keeps its files.
  const orv::AppLocations locations =
      orv::FindAppLocations(orv::CurrentDirectory(), orv::ReadUserEnvironment());
  return orv::gui::GalleryApp().Run(argc, argv, locations);
}
