// The "Create Pages" road without the exchange with controls: validation, image list, pages,
// report. The caller opens the first page when it wants to (BuildResult::firstPagePath).
#pragma once

#include <string>
#include <vector>

#include "core/generator/AddressCheck.h"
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

// A snippet or links file the build could not read, and why: the pages were written without
// its text, as the designed program leaves such a file out without a word.
struct UnreadFile {
  std::string setting;  // the setting that names it: headSectionFile, bodySectionFile,
                        // imagesHrefFile or linksFile
  std::string path;
  std::string reason;
};

// What a build did: how it ended, and for a build that wrote pages what it wrote and left out.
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
  std::string firstPagePath;            // the first page, or the frameset in Frame View
  std::vector<UnreadFile> unreadFiles;  // head, body, images-href, then links file
  // The relative addresses the pages hold that name no file, when the caller asked.
  std::vector<MissingAddresses> missingAddresses;
  bool ok() const { return outcome == Outcome::Written; }
};

// Runs validation, the image list and WritePages over `settings` (which validation may
// normalise), with every message through `messages`. `desktop` serves the thumbnails file
// reader (it opens a bad file in the text editor). With `checkAddresses` the pages'
// addresses are checked against the files beside them once they are written.
BuildResult CreatePages(GallerySettings& settings, RunState& state, Messages& messages,
                        Desktop& desktop, bool checkAddresses = false);

}  // namespace orv
