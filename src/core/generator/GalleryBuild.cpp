/*
 * Carries one gallery build through its stages: settings checks, image collection, page writing
 * and the closing report. A stage that fails returns a BuildResult at once, so no page is written
 * before both the settings and the image list are accepted. WritePages resets and refills the
 * RunState, which is then read for the page count and the first page's path.
 */
#include "core/generator/GalleryBuild.h"

#include "core/generator/ImageList.h"
#include "core/generator/PageFiles.h"
#include "core/generator/PageSections.h"
#include "core/settings/Validation.h"
#include "core/thumbfile/ThumbnailsFile.h"

namespace orv {

namespace {

BuildResult Stopped(BuildResult::Outcome outcome, int tab, int focus = 0, bool selectText = false) {
  BuildResult result;
  result.outcome = outcome;
  result.failedTab = tab;
  result.focusControl = focus;
  result.selectFocusText = selectText;
  return result;
}

}  // namespace

BuildResult CreatePages(GallerySettings& settings, RunState& state, Messages& messages,
                        Desktop& desktop, bool checkAddresses) {
  using Outcome = BuildResult::Outcome;
  ValidationResult valid = ValidatePathsPage(settings.paths, messages);
  if (!valid.ok)
    return Stopped(Outcome::ValidationFailed, 0, valid.focusControl);
  valid = ValidatePageSetupPage(settings.pageSetup, messages);
  if (!valid.ok)
    return Stopped(Outcome::ValidationFailed, 1, valid.focusControl);
  valid = ValidateImageLayoutPage(settings.imageLayout, messages);
  if (!valid.ok)
    return Stopped(Outcome::ValidationFailed, 2, valid.focusControl);

  // The list keeps a reference to these paths, so it is made after validation, which may normalise
  // them.
  ImageList images(settings.paths);
  if (settings.paths.useThumbsFile) {
    std::string directory;
    ImageEntries listed;
    if (!ReadThumbnailsFile(messages, desktop, settings.paths.thumbsFile, directory, listed)) {
      return Stopped(Outcome::ImageListFailed, 0, kFocusThumbDirOrFile, true);
    }
    if (listed.empty()) {
      // A page with an empty image table helps nobody: say why nothing was written.
      messages.Error("No images are listed in " + settings.paths.thumbsFile);
      return Stopped(Outcome::ImageListFailed, 0, kFocusThumbDirOrFile, true);
    }
    images.AddImagesFromThumbnailsFile(listed);
  } else if (!images.ScanThumbnailsDirectory(messages)) {
    // The scan has already shown its message, and -1 brings no tab to the front.
    return Stopped(Outcome::ImageListFailed, -1);
  }

  BuildResult result;
  result.imageCount = static_cast<int>(images.size());
  UnreadFiles unread;
  const FileOutcome written = WritePages(settings, state, images.images(), messages, unread);
  // This has to come before Clear, which frees the text that the images' addresses view.
  if (checkAddresses && written == FileOutcome::Written)
    result.missingAddresses = FindMissingAddresses(
        settings, images.images(),
        settings.paths.useThumbsFile ? std::string() : settings.paths.thumbDir);
  images.Clear();
  // Set on a failed write too, so it is the planned count: 25 images at 12 a page give 25 / 12 =
  // 2, plus 1 for the remainder, 3.
  result.pageCount = state.pageCount;
  result.unreadFiles = unread.Take();
  if (written != FileOutcome::Written) {
    result.outcome = Outcome::WriteFailed;
    return result;
  }
  if (result.imageCount > 0) {
    messages.Report(std::to_string(state.pageCount) + " pages were created using " +
                        std::to_string(result.imageCount) + " images.",
                    "Information", MessageIcon::Information);
  }
  // WritePages turns frameView on when galleryView is off. Otherwise an empty start number counts
  // as 1, so the start name "index" gives index1.htm.
  result.firstPagePath = state.frameView
                             ? FramesetPath(settings)
                             : NumberedPagePath(settings, StartNumber(settings.pageSetup));
  return result;
}

}  // namespace orv
