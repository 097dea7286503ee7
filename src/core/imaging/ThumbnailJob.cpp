#include "core/imaging/ThumbnailJob.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/imaging/DecodeLimits.h"
#include "core/imaging/ImagingFiles.h"
#include "core/imaging/PhotoCodec.h"
#include "core/imaging/PhotoFormats.h"
#include "core/platform/DirectoryListing.h"
#include "core/platform/FileSystem.h"
#include "core/platform/HelperThread.h"
#include "core/platform/Paths.h"
#include "core/platform/SafeSave.h"
#include "core/platform/Strings.h"

namespace orv {

namespace {

bool SameDirectory(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
    return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Whether the photo at `path` is refused for its pixels alone, so that a front end can name the
// way to raise the limit.
bool OverPixelLimit(const std::string& path, const DecodeLimits& limits) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  const FdCloser closer(fd);
  if (fd < 0)
    return false;
  FileBytes bytes(fd);
  return IsOverPixelLimit(bytes, limits);
}

// What the photo job runs on when every thumbnail is up to date and only the manifest is
// saved: it is never asked for a photo.
class NoPhotos final : public PhotoCodec {
 public:
  void Start(int) override {}
  void EndThread() override {}
  bool CanLoad(PhotoFormatId) override { return false; }
  bool CanSave(OutputFormat) override { return false; }
  Result<DecodedPhoto> Make(const std::string&, std::span<const CodecOutput>,
                            const DecodeLimits&) override {
    return Fail("no photo is read in this run");
  }
};

// Tells the thumbnails observer of each photo the photo job has done.
class JobProgress final : public PhotoJobObserver {
 public:
  JobProgress(const ThumbnailParams& params, const ThumbnailPlan& plan, ThumbnailObserver& observer,
              ThumbnailResult& result, ThumbnailProgress& progress)
      : params_(params), plan_(plan), observer_(observer), result_(result), progress_(progress) {}

  void PhotoDone(const PhotoJobProgress&, size_t index, const PhotoOutcome& outcome) override {
    const PlannedThumbnail& photo = plan_.photos[plan_.jobPhotos[index]];
    if (outcome.state == PhotoState::Made)
      Made(photo);
    else
      Failed(photo, outcome.status.reason(),
             OverPixelLimit(plan_.PhotoPath(photo), params_.limits));
  }

  void Made(const PlannedThumbnail& photo) {
    progress_.photo = &photo;
    progress_.thumbPath = plan_.ThumbPath(photo);
    ++progress_.done;
    ++progress_.made;
    observer_.PhotoDone(progress_, nullptr);
  }
  void Failed(const PlannedThumbnail& photo, std::string reason, bool overPixelLimit) {
    progress_.photo = &photo;
    progress_.thumbPath = plan_.ThumbPath(photo);
    ++progress_.done;
    ++progress_.failed;
    result_.failures.push_back({photo.photoName, std::move(reason), overPixelLimit});
    observer_.PhotoDone(progress_, &result_.failures.back());
  }

 private:
  const ThumbnailParams& params_;
  const ThumbnailPlan& plan_;
  ThumbnailObserver& observer_;
  ThumbnailResult& result_;
  ThumbnailProgress& progress_;
};

}  // namespace

Status CheckThumbnailParams(const ThumbnailParams& params) {
  if (params.photosDir.empty())
    return Fail("Choose the folder that holds the photos.");
  if (params.thumbDir.empty())
    return Fail("Choose the folder for the thumbnails.");
  if (params.prefix.find('/') != std::string::npos)
    return Fail("The thumbnail prefix can't contain \"/\".");
  if (params.box.width < 1 || params.box.width > kMaxThumbnailSide || params.box.height < 1 ||
      params.box.height > kMaxThumbnailSide) {
    return Fail("The thumbnail width and height must be from 1 to " +
                std::to_string(kMaxThumbnailSide) + ".");
  }
  if (params.quality < 1 || params.quality > 100)
    return Fail("The JPEG quality must be from 1 to 100.");
  if (params.jobs < 0 || params.jobs > kMaxThumbnailJobs)
    return Fail("The number of jobs must be from 0 to " + std::to_string(kMaxThumbnailJobs) + ".");
  if (params.limits.maxPixels < 1 || params.limits.maxPixels > kLargestMaxPixels)
    return Fail("The largest photo must be from 1 pixel to 65535 × 65535 pixels.");
  if (params.prefix.empty() &&
      (WithoutTrailingSlash(params.photosDir) == WithoutTrailingSlash(params.thumbDir) ||
       SameDirectory(params.photosDir, params.thumbDir))) {
    return Fail(
        "The thumbnails would replace the photos: the thumbnails folder is the photos folder "
        "and the prefix is empty. Choose another folder or a prefix.");
  }
  return Ok();
}

Result<ThumbnailPlan> PlanThumbnails(const ThumbnailParams& params) {
  if (Status refused = CheckThumbnailParams(params); !refused)
    return std::move(refused).failure();
  const std::string photosDir = WithoutTrailingSlash(params.photosDir);
  const std::string thumbDir = WithoutTrailingSlash(params.thumbDir);
  const std::string& prefix = params.prefix;
  // A name that carries the prefix is a thumbnail, as the gallery's scan judges it.
  const auto keep = [&prefix](const std::string& name) {
    return FormatOfName(name) != nullptr &&
           (prefix.empty() || name.size() < prefix.size() ||
            !EqualsNoCase(std::string_view(name).substr(0, prefix.size()), prefix));
  };
  Result<std::vector<std::string>> names = ListDirectoryNames(photosDir, keep);
  if (!names)
    return Fail("Cannot read the photos folder " + photosDir + ": " + names.reason() + ".");
  ThumbnailPlan plan;
  plan.photosDir = photosDir;
  plan.thumbDir = thumbDir;
  plan.photos.reserve(names->size());
  PhotoJobParams& job = plan.job;
  job.photosDir = photosDir;
  job.outputDir = thumbDir;
  job.jobs = params.jobs;
  job.force = params.force;
  // A rerun decides from the manifest, hidden in the thumbnails folder, with the rule the
  // thumbnails are judged by without it.
  job.useManifest = true;
  job.keepBySize = true;
  job.wantFacts = false;
  job.limits = params.limits;
  bool anyRenamed = false;
  std::vector<OutputFormat> formats;
  formats.reserve(names->size());
  for (std::string& name : *names) {
    const PhotoFormat& format = *FormatOfName(name);
    PlannedThumbnail& photo = plan.photos.emplace_back();
    photo.thumbName = ThumbnailName(format, prefix, name);
    photo.photoName = std::move(name);
    formats.push_back(format.thumbnailFormat);
    anyRenamed = anyRenamed ||
                 photo.thumbName.compare(prefix.size(), std::string::npos, photo.photoName) != 0;
  }
  // The names of a listing differ, and so do the thumbnails' that are prefix + name: two can
  // share a name only when a photo's thumbnail takes another suffix.
  if (anyRenamed) {
    std::unordered_map<std::string_view, size_t> named;
    for (size_t k = 0; k < plan.photos.size(); ++k) {
      PlannedThumbnail& photo = plan.photos[k];
      if (const auto [at, added] = named.emplace(photo.thumbName, k); !added)
        photo.clash = "its thumbnail " + photo.thumbName + " is that of " +
                      plan.photos[at->second].photoName + " already";
    }
  }
  job.photos.reserve(plan.photos.size());
  plan.jobPhotos.reserve(plan.photos.size());
  for (size_t k = 0; k < plan.photos.size(); ++k) {
    const PlannedThumbnail& photo = plan.photos[k];
    if (!photo.clash.empty())
      continue;
    plan.jobPhotos.push_back(k);
    PhotoRequest& request = job.photos.emplace_back();
    request.name = photo.photoName;
    request.outputs.push_back({photo.thumbName, params.box, params.quality, formats[k]});
  }
  Result<PhotoJobPlan> judged = PlanPhotoJob(job);
  if (!judged)
    return std::move(judged).failure();
  plan.jobPlan = std::move(*judged);
  for (size_t k = 0; k < plan.jobPhotos.size(); ++k)
    plan.photos[plan.jobPhotos[k]].upToDate = plan.jobPlan.photos[k].upToDate;
  for (const PlannedThumbnail& photo : plan.photos)
    ++(photo.upToDate ? plan.upToDate : plan.toMake);
  return plan;
}

ThumbnailResult RunThumbnails(const ThumbnailParams& params, const ThumbnailPlan& plan,
                              ImagingModule& imaging, ThumbnailObserver& observer,
                              const std::atomic<bool>& stopRequested) {
  const int64_t startedNs = NowNs();
  ThumbnailResult result;
  result.upToDate = plan.upToDate;
  result.notes = plan.jobPlan.notes;
  const std::string thumbDir = WithoutTrailingSlash(params.thumbDir);
  // Only a run with thumbnails to make loads the imaging module, and one that cannot load it
  // makes nothing.
  PhotoCodec* codec = nullptr;
  if (plan.toMake != 0) {
    Result<const ImagingCodecs*> loaded = imaging.Codecs();
    if (!loaded) {
      result.error = loaded.reason() + ".";
      observer.RunEnded(result);
      return result;
    }
    codec = (*loaded)->photos;
    if (const Status made = MakeDirectories(thumbDir, 0777); !made) {
      result.error = "Cannot create the thumbnails folder " + thumbDir + ": " + made.reason() + ".";
      observer.RunEnded(result);
      return result;
    }
    // Found before any photo is decoded, rather than once for every photo after its decode.
    if (::access(thumbDir.c_str(), W_OK | X_OK) != 0) {
      result.error =
          "Cannot write in the thumbnails folder " + thumbDir + ": " + SystemReason(errno) + ".";
      observer.RunEnded(result);
      return result;
    }
  }
  // What runs killed part-way left in the folder goes first (none can have been left in a
  // folder where no name came or went since the manifest was saved).
  if (!plan.jobPlan.outputDirUnchanged) {
    std::unordered_set<std::string_view> thumbNames;
    for (const PlannedThumbnail& photo : plan.photos)
      thumbNames.insert(photo.thumbName);
    (void)RemoveStaleTemporaries(
        thumbDir, startedNs, [&](std::string_view name) { return thumbNames.count(name) != 0; });
  }
  observer.RunStarted(plan);
  if (codec == nullptr) {
    // Nothing to decode: the imaging module is not even loaded. The manifest is saved when
    // it is missing or out of step, so that the next rerun decides from it.
    if (plan.jobPlan.saveManifest) {
      NoPhotos none;
      PhotoJobObserver quiet;
      if (const Result<PhotoJobResult> saved =
              RunPhotoJob(plan.job, plan.jobPlan, quiet, stopRequested, none))
        result.notes = saved->notes;
    }
    observer.RunEnded(result);
    return result;
  }
  ThumbnailProgress progress;
  progress.toMake = plan.toMake;
  JobProgress told(params, plan, observer, result, progress);
  for (const PlannedThumbnail& photo : plan.photos) {
    if (!photo.clash.empty() && !stopRequested.load())
      told.Failed(photo, photo.clash, false);
  }
  const Result<PhotoJobResult> ran =
      RunPhotoJob(plan.job, plan.jobPlan, told, stopRequested, *codec);
  if (!ran)
    result.error = ran.reason();
  else
    result.notes = ran->notes;
  result.made = progress.made;
  result.failed = progress.failed;
  result.stopped = progress.done < plan.toMake;
  observer.RunEnded(result);
  return result;
}

std::string ThumbnailPlan::PhotoPath(const PlannedThumbnail& photo) const {
  return JoinPath(photosDir, photo.photoName);
}

std::string ThumbnailPlan::ThumbPath(const PlannedThumbnail& photo) const {
  return JoinPath(thumbDir, photo.thumbName);
}

std::string ThumbnailSummary(const ThumbnailResult& result) {
  return Counted(result.made, "thumbnail", "thumbnails") + " made, " +
         std::to_string(result.upToDate) + " up to date, " + std::to_string(result.failed) +
         " failed.";
}

int EffectiveJobs(int requested) {
  return PhotoJobThreads(requested);
}

}  // namespace orv
