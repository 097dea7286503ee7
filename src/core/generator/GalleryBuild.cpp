// Placeholder until the generator lands.
#include "core/generator/GalleryBuild.h"

namespace orv {

BuildResult CreatePages(GallerySettings&, RunState&, Messages&, Desktop&) {
  BuildResult result;
  result.outcome = BuildResult::Outcome::WriteFailed;
  return result;
}

}  // namespace orv
