/*
 * Checks one page of settings per function and stops at the first problem, handing a message to
 * Messages and returning the control to focus. The paths and image layout checks also change what
 * they check: they trim slashes and work out the row and column counts. Such changes stay even
 * when a later check refuses the page.
 */
#include "core/settings/Validation.h"

#include "core/platform/ShellChecks.h"
#include "core/platform/Strings.h"

namespace orv {

namespace {

// The opposite of the plain {} returned at the end of each check, which means ok with no focus.
ValidationResult Fail(int focus) {
  return {false, focus};
}

}  // namespace

ValidationResult ValidatePathsPage(PathsSettings& paths, Messages& messages) {
  if (paths.outputDir.empty()) {
    messages.Error("You must fill in an HTM output directory.");
    return Fail(kFocusOutputDir);
  }
  RemoveOneTrailing(paths.outputDir, '/');
  // Only the source in use is checked; the other one may be empty.
  if (paths.useThumbsFile) {
    if (paths.thumbsFile.empty()) {
      messages.Error("You must select thumbnails file.");
      return Fail(kFocusThumbDirOrFile);
    }
    if (!CheckExists(messages, paths.thumbsFile))
      return Fail(kFocusNone);
  } else {
    if (paths.thumbDir.empty()) {
      messages.Error("You must fill in an thumbnail directory.");
      return Fail(kFocusThumbDirOrFile);
    }
    RemoveOneTrailing(paths.thumbDir, '/');
  }
  if (!paths.typeJpg && !paths.typeJpeg && !paths.typeGif) {
    messages.Error("You must check at least one image type.\nExample: gif or jpg", "Error",
                   MessageIcon::Information);
    return Fail(kFocusNone);
  }
  // A web path, not a directory: even a lone "/" loses its slash.
  if (!paths.bgImageWebPath.empty() && paths.bgImageWebPath.back() == '/') {
    paths.bgImageWebPath.pop_back();
  }
  return {};
}

ValidationResult ValidatePageSetupPage(const PageSetupSettings& pageSetup, Messages& messages) {
  if (pageSetup.startFileName.empty()) {
    messages.Error("You must give the starting HTM file name.");
    return Fail(kFocusStartFileName);
  }
  if (!pageSetup.pageLinksAbove && !pageSetup.pageLinksBelow) {
    messages.Error(
        "You must check where you want the links to the\nother pages to be located, "
        "above/below the cells!",
        "Error", MessageIcon::Error);
    return Fail(kFocusNone);
  }
  return {};
}

ValidationResult ValidateImageLayoutPage(ImageLayoutSettings& imageLayout, Messages& messages) {
  // An empty text keeps the count already held, such as the 4 from ApplyDefaults.
  if (!imageLayout.imageRows.empty())
    imageLayout.rowCount = Atoi(imageLayout.imageRows);
  if (!imageLayout.imageCols.empty())
    imageLayout.colCount = Atoi(imageLayout.imageCols);
  // Frame View always places one image per row, whatever the column count says.
  const bool colsUsed = imageLayout.galleryView;
  const bool rowsRefused = imageLayout.rowCount < 1;
  // With rows "3" and columns "0", Gallery View is refused and the columns take the focus, while
  // Frame View passes. If both counts are too low, the rows take it.
  if (rowsRefused || (colsUsed && imageLayout.colCount < 1)) {
    messages.Error("The number of rows and columns must be at least 1.", "Error",
                   MessageIcon::Error);
    return Fail(rowsRefused ? kFocusRows : kFocusCols);
  }
  return {};
}

}  // namespace orv
