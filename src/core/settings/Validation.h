// The checks each settings page makes before a gallery is built, and the page-links rule.
// Messages go through the Messages seam; the result names the control that takes the focus.
#pragma once

#include "core/platform/Messages.h"
#include "core/settings/Settings.h"

namespace orv {

// Control ids that a failed validation hands the focus to.
enum FocusControl : int {
  kFocusNone = 0,
  kFocusOutputDir = 1000,
  kFocusThumbDirOrFile = 1002,
  kFocusRows = 1006,
  kFocusCols = 1007,
  kFocusStartFileName = 1010,
};

struct ValidationResult {
  bool ok = true;
  int focusControl = kFocusNone;
};

// Expects the text of the shared thumbnails field already in thumbDir or thumbsFile (whichever
// useThumbsFile selects). Trims one trailing "/" from outputDir, thumbDir and bgImageWebPath.
ValidationResult ValidatePathsPage(PathsSettings& paths, Messages& messages);
ValidationResult ValidatePageSetupPage(const PageSetupSettings& pageSetup, Messages& messages);
// Sets rowCount and colCount from non-empty texts; refuses a count of 0.
ValidationResult ValidateImageLayoutPage(ImageLayoutSettings& imageLayout, Messages& messages);

// At least one of pageLinksAbove and pageLinksBelow stays on: when both are off, shows the
// information message and turns pageLinksAbove on again. True when it did so.
bool ApplyPageLinksRule(PageSetupSettings& pageSetup, Messages& messages);

}  // namespace orv
