// The "Create Pages" road without the exchange with controls: validation, image list, pages,
// report. The caller opens the first page when it wants to (BuildResult::firstPagePath).
#pragma once

#include <string>

#include "core/platform/Desktop.h"
#include "core/platform/Messages.h"
#include "core/settings/Settings.h"

namespace orv {

// The run state of a build; reset at the start of every build.
struct RunState {
  int pageCount = 0;
  int imageCursor = 0;
  bool allImagesPlaced = false;
  bool frameView = false;
  std::string bannerFileName;
};

struct BuildResult {
  enum class Outcome {
    Written,           // the pages were written
    ValidationFailed,  // a page's validation failed: show failedTab
    ImageListFailed,   // the scan or the thumbnails file failed
    WriteFailed,       // a page file could not be opened or written
  };
  Outcome outcome = Outcome::Written;
  int failedTab = -1;            // tab to bring to the front, -1 for none
  int focusControl = 0;          // control to focus on that tab, 0 for none
  bool selectFocusText = false;  // select the whole text of the focused edit
  int pageCount = 0;
  int imageCount = 0;
  std::string firstPagePath;  // the first page, or the frameset in Frame View
  bool ok() const { return outcome == Outcome::Written; }
};

// Runs validation, the image list and WritePages over `settings` (which validation may
// normalise), with every message through `messages`. `desktop` serves the thumbnails file
// reader (it opens a bad file in the text editor).
BuildResult CreatePages(GallerySettings& settings, RunState& state, Messages& messages,
                        Desktop& desktop);

}  // namespace orv
