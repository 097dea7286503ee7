// Making a whole album site from a folder of photos: the parameters and their checks, the run
// (images several photos at once, with progress and stop; then the pages; then what is gone),
// and its result. Both front ends show only what it reports.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "core/album/AlbumImaging.h"
#include "core/album/AlbumRules.h"
#include "core/platform/Desktop.h"
#include "core/platform/Messages.h"
#include "core/platform/Result.h"
#include "core/settings/Settings.h"

namespace orv {

// The folder of the output that holds every image, the style sheet and the script.
inline constexpr std::string_view kAlbumImagesFolder = "images";

struct AlbumParams {
  std::string photosDir;
  std::string outDir;
  std::string title;  // of the top album; empty: the photos folder's name
  AlbumOrder order = AlbumOrder::Listing;
  bool descending = false;
  AlbumImageSettings images;
  int pageSize = 100;
  std::string coverName = "cover";
  bool showDate = false;
  bool showCamera = false;
  std::string language = "en";
  std::string siteUrl;
  std::string headerText;
  std::string background;  // RRGGBB or empty
  // Captions of the top album's photos from a thumbnails file, by photo name.
  std::map<std::string, std::string> listedCaptions;
  int jobs = 0;  // photos in work at once; 0: one per core
};

// The parameters the settings give (photosDir, outputDir, the album settings, pageTitle,
// headerText, pageBgColour, and the thumbnails file's descriptions when one is used). Fails
// with the message that names the setting at fault.
Result<AlbumParams> AlbumParamsFromSettings(const GallerySettings& settings, Messages& messages,
                                            Desktop& desktop);

// Refuses what must not run, before anything is written: missing folders, values out of
// range, an output folder inside the photos folder, or photos inside the output's images.
Status CheckAlbumParams(const AlbumParams& params);

struct AlbumFailure {
  std::string photo;  // its path from the photos folder
  std::string reason;
};

struct AlbumProgress {
  size_t done = 0;  // photos worked on so far
  size_t toMake = 0;
  size_t failed = 0;
  std::string photo;  // the photo just done
};

// Called on the thread that runs BuildAlbum only.
class AlbumObserver {
 public:
  virtual ~AlbumObserver() = default;
  virtual void Warning(const std::string& /*text*/) {}
  virtual void ImagesStarted(size_t /*toMake*/) {}
  virtual void PhotoDone(const AlbumProgress& /*progress*/, const AlbumFailure* /*failure*/) {}
};

struct AlbumResult {
  size_t published = 0;  // photos on the site
  size_t failed = 0;
  size_t imagesMade = 0;  // photos whose images were made in this run
  size_t pagesWritten = 0;
  size_t filesWritten = 0;  // the style sheet and the script
  size_t albums = 0;
  std::vector<std::string> removed;  // files and folders removed, from the output folder
  std::vector<AlbumFailure> failures;
  bool stopped = false;
  std::string firstPage;  // the path of the site's first page
  bool NothingChanged() const {
    return imagesMade == 0 && pagesWritten == 0 && filesWritten == 0 && removed.empty() &&
           failed == 0;
  }
};

// Makes the site. Fails (with nothing written) when the checks refuse, the photos folder
// cannot be read, or a file ORV would write is in the way without being its own; also when the
// output cannot be written, with what was written so far kept in the list. A photo that cannot
// be read is reported and left out. After `stop` is set no further photo is begun, and no page
// is written.
Result<AlbumResult> BuildAlbum(const AlbumParams& params, AlbumObserver& observer,
                               const std::atomic<bool>& stop);

// "N photos published, M failed."
std::string AlbumSummary(const AlbumResult& result);

}  // namespace orv
