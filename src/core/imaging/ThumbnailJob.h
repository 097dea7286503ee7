// Making the thumbnails of a folder of photos: the parameters, the plan (which photos, which
// thumbnail each gets, which are already up to date) and the run, several photos at once, with
// an observer for progress and an atomic stop flag. The front ends only show what it reports.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/imaging/DecodeLimits.h"
#include "core/imaging/ImageHeader.h"
#include "core/imaging/ImagingModule.h"
#include "core/imaging/PhotoJob.h"
#include "core/platform/Result.h"

namespace orv {

struct ThumbnailParams {
  std::string photosDir;
  std::string thumbDir;  // created when missing
  std::string prefix;    // each thumbnail is named by ThumbnailName with it
  ImageSize box{120, 120};
  int quality = 85;  // JPEG quality, 1 to 100
  int jobs = 0;      // photos in work at once; 0: one per core
  bool force = false;
  DecodeLimits limits;  // a photo over them is refused before it is decoded
};

inline constexpr int kMaxThumbnailSide = 10000;
inline constexpr int kMaxThumbnailJobs = 256;

// Fails, with the message that refuses the parameters, unless a run may start. Refused above
// all: a run that would write over the photos themselves.
Status CheckThumbnailParams(const ThumbnailParams& params);

struct PlannedThumbnail {
  std::string photoName;
  std::string thumbName;  // ThumbnailName: prefix + photoName, or with the suffix it is made in
  bool upToDate = false;
  // Set when an earlier photo of the listing has the same thumbnail name ("a.heic" and
  // "a.avif" both give "a.jpg"): the photo is reported as failed with this reason.
  std::string clash;
};

struct ThumbnailPlan {
  std::string photosDir;  // the folders, without a trailing "/"
  std::string thumbDir;
  std::vector<PlannedThumbnail> photos;  // in the order of a listing
  size_t toMake = 0;
  size_t upToDate = 0;
  // The photo job the thumbnails are made by: one output per photo without a clash.
  PhotoJobParams job;
  PhotoJobPlan jobPlan;
  std::vector<size_t> jobPhotos;  // the index in `photos` of each photo of the job

  // Where a photo of the plan and its thumbnail are.
  std::string PhotoPath(const PlannedThumbnail& photo) const;
  std::string ThumbPath(const PlannedThumbnail& photo) const;
};

// The photos of params.photosDir (files of every format of the photo-format table, by their
// suffix in any case, in listing order, a name that carries the prefix left out) and what
// becomes of each. A thumbnail is up to date when it is newer than its photo, ends where its
// data does and has the size this run would give it (never with `force`); the thumbnails
// folder need not exist yet. No photo is decoded and no image library loaded. Fails when the
// checks refuse the run or the folder cannot be read.
Result<ThumbnailPlan> PlanThumbnails(const ThumbnailParams& params);

struct ThumbnailFailure {
  std::string photoName;
  std::string reason;
  // Refused for its size alone: a front end names the way to raise the limit.
  bool overPixelLimit = false;
};

struct ThumbnailProgress {
  // The photo just worked on, as the plan has it, and where its thumbnail is: what a front end
  // shows of a made thumbnail.
  const PlannedThumbnail* photo = nullptr;
  std::string thumbPath;
  size_t done = 0;  // photos worked on so far (made or failed)
  size_t toMake = 0;
  size_t made = 0;
  size_t failed = 0;
};

struct ThumbnailResult {
  size_t made = 0;
  size_t upToDate = 0;
  size_t failed = 0;
  bool stopped = false;                    // a stop was requested before every photo was worked on
  std::vector<ThumbnailFailure> failures;  // in the order they happened
  // A manifest of the thumbnails folder that could not be used (it is made again) or saved
  // (the next run judges the thumbnails from the files), and why.
  std::vector<Message> notes;
  // Set when the run could not start at all (the thumbnails folder cannot be made, the imaging
  // module cannot be loaded).
  std::string error;
};

// Called on the thread that runs RunThumbnails only, never from the workers.
class ThumbnailObserver {
 public:
  virtual ~ThumbnailObserver() = default;
  virtual void RunStarted(const ThumbnailPlan& /*plan*/) {}
  virtual void PhotoDone(const ThumbnailProgress& /*progress*/,
                         const ThumbnailFailure* /*failure*/) {}
  virtual void RunEnded(const ThumbnailResult& /*result*/) {}
};

// Makes every thumbnail of `plan` that is not up to date, on the photo job (PhotoJob.h). Each is
// written to a temporary file beside its place, synced, and renamed into it only when
// complete. A photo that cannot be read is reported and the run goes on. After
// `stopRequested` is set no further photo is begun; those in work are finished. The photos are
// decoded through `imaging`, loaded only when there is a thumbnail to make.
ThumbnailResult RunThumbnails(const ThumbnailParams& params, const ThumbnailPlan& plan,
                              ImagingModule& imaging, ThumbnailObserver& observer,
                              const std::atomic<bool>& stopRequested);

// "N thumbnails made, M up to date, K failed."
std::string ThumbnailSummary(const ThumbnailResult& result);

// The jobs a run uses for `requested` (0: the number of cores).
int EffectiveJobs(int requested);

}  // namespace orv
