#include "core/imaging/ThumbnailJob.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "core/imaging/DecodeLimits.h"
#include "core/imaging/ImagingFiles.h"
#include "core/imaging/PhotoFormats.h"
#include "core/platform/DirectoryListing.h"
#include "core/platform/FileSystem.h"
#include "core/platform/HelperThread.h"
#include "core/platform/Paths.h"
#include "core/platform/SafeSave.h"
#include "core/platform/Strings.h"

namespace orv {

namespace {

bool HasSuffixNoCase(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() &&
         EqualsNoCase(name.substr(name.size() - suffix.size()), suffix);
}

bool IsPhotoName(std::string_view name) {
  return HasSuffixNoCase(name, ".jpg") || HasSuffixNoCase(name, ".jpeg") ||
         HasSuffixNoCase(name, ".gif");
}

ThumbnailFormat FormatOf(std::string_view name) {
  return HasSuffixNoCase(name, ".gif") ? ThumbnailFormat::Gif : ThumbnailFormat::Jpeg;
}

bool SameDirectory(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
    return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool FitsBox(ImageSize size, ImageSize box) {
  return size.width <= box.width && size.height <= box.height;
}

// Whether the thumbnail of `planned` can stay: newer than its photo and of the size this run
// would make. A thumbnail that fills the box in one direction has that size (it was made from
// this photo, which is older); only one that fills it in neither needs the photo's own size.
// The thumbnail is opened once, and its header read from the same descriptor.
// Names are looked up in the two folders' descriptors: a rerun over a large folder is mostly
// these few calls, and resolving each full path again would cost as much as the calls.
bool IsUpToDate(int photosFd, const PlannedThumbnail& planned, int thumbFd, ImageSize box,
                ImagingModule& imaging) {
  struct stat photo {};
  if (::fstatat(photosFd, planned.photoName.c_str(), &photo, 0) != 0)
    return false;
  const int fd = ::openat(thumbFd, planned.thumbName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return false;
  struct stat thumb {};
  char header[4096];
  ssize_t got = -1;
  if (::fstat(fd, &thumb) == 0 && S_ISREG(thumb.st_mode) &&
      NanosecondsOf(thumb.st_mtim) > NanosecondsOf(photo.st_mtim)) {
    got = ::pread(fd, header, sizeof header, 0);
  }
  ::close(fd);
  if (got <= 0)
    return false;
  const std::optional<ImageSize> size =
      ImageSizeFromHeader(std::string_view(header, static_cast<size_t>(got)));
  if (!size || !FitsBox(*size, box))
    return false;
  if (size->width == box.width || size->height == box.height)
    return true;
  // Smaller than the box both ways: right only when the photo itself is that small.
  const Result<const ImagingCodecs*> codecs = imaging.Codecs();
  if (!codecs)
    return false;
  const std::optional<ImageSize> photoSize =
      (*codecs)->thumbnails->ReadPhotoSize(planned.photoPath);
  return photoSize && *photoSize == *size;
}

// One photo's thumbnail: its header read and its limits checked before any of it is decoded,
// and its decode charged to the budget. `overPixelLimit` tells a photo refused for its size.
Result<std::string> MakeOne(const PlannedThumbnail& photo, const ThumbnailParams& params,
                            const ThumbnailCodec& codec, MemoryBudget& budget,
                            bool& overPixelLimit) {
  const Result<int> fd = OpenPhoto(photo.photoPath);
  if (!fd)
    return fd.failure();
  const FdCloser closer{*fd};
  FileBytes bytes(*fd);
  // What a gallery shows, whatever the name says: a TIFF named .jpg is handed to no decoder.
  const PhotoFormat* format = FormatOfBytes(bytes);
  if (format == nullptr || (format->id != PhotoFormatId::Jpeg && format->id != PhotoFormatId::Gif &&
                            format->id != PhotoFormatId::Png && format->id != PhotoFormatId::Webp))
    return Fail("not a JPEG or GIF image");
  const Result<PhotoHeader> header = ReadHeaderWithinLimits(bytes, params.limits);
  if (!header) {
    overPixelLimit = IsOverPixelLimit(bytes, params.limits);
    return header.failure();
  }
  // The orientation is not known yet: the charge is for the larger of the two decodes.
  const int scale = std::min(ShrinkOnLoad(header->size, params.box, false),
                             ShrinkOnLoad(header->size, params.box, true));
  const uint64_t cost = DecodeMemory(*header, scale);
  if (Status fits = CheckDecodeMemory(cost); !fits)
    return std::move(fits).failure();
  const size_t share = budget.Take(cost);
  Result<std::string> made = codec.MakeThumbnail(
      *fd, *header,
      ThumbnailSpec{params.box, params.quality, FormatOf(photo.photoName), params.limits.maxScans});
  budget.Give(share);
  return made;
}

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

Result<ThumbnailPlan> PlanThumbnails(const ThumbnailParams& params, ImagingModule& imaging) {
  if (Status refused = CheckThumbnailParams(params); !refused)
    return std::move(refused).failure();
  const std::string photosDir = WithoutTrailingSlash(params.photosDir);
  const std::string thumbDir = WithoutTrailingSlash(params.thumbDir);
  const std::string& prefix = params.prefix;
  // A name that carries the prefix is a thumbnail, as the gallery's scan judges it.
  const auto keep = [&prefix](const std::string& name) {
    return IsPhotoName(name) &&
           (prefix.empty() || name.size() < prefix.size() ||
            !EqualsNoCase(std::string_view(name).substr(0, prefix.size()), prefix));
  };
  Result<std::vector<std::string>> names = ListDirectoryNames(photosDir, keep);
  if (!names)
    return Fail("Cannot read the photos folder " + photosDir + ": " + names.reason() + ".");
  ThumbnailPlan plan;
  plan.photos.reserve(names->size());
  for (std::string& name : *names) {
    PlannedThumbnail& photo = plan.photos.emplace_back();
    photo.photoPath = JoinPath(photosDir, name);
    photo.thumbName = prefix + name;
    photo.thumbPath = JoinPath(thumbDir, photo.thumbName);
    photo.photoName = std::move(name);
  }
  // Judged on several threads: a rerun over a large folder is mostly this check.
  const int photosFd = ::open(photosDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  // With no thumbnails folder yet, nothing is up to date.
  const int thumbFd = ::open(thumbDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (!params.force && !plan.photos.empty() && photosFd >= 0 && thumbFd >= 0) {
    const size_t threads = std::min<size_t>(static_cast<size_t>(EffectiveJobs(params.jobs)),
                                            (plan.photos.size() + 255) / 256);
    std::atomic<size_t> next{0};
    const auto judge = [&] {
      for (size_t i = next++; i < plan.photos.size(); i = next++) {
        PlannedThumbnail& photo = plan.photos[i];
        photo.upToDate = IsUpToDate(photosFd, photo, thumbFd, params.box, imaging);
      }
      if (const ImagingCodecs* codecs = imaging.LoadedCodecs())
        codecs->thumbnails->EndThread();
    };
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t)
      helpers.emplace_back(judge);
    judge();
    for (std::thread& helper : helpers)
      helper.join();
  }
  for (const int fd : {photosFd, thumbFd}) {
    if (fd >= 0)
      ::close(fd);
  }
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
  std::vector<size_t> work;
  work.reserve(plan.toMake);
  for (size_t i = 0; i < plan.photos.size(); ++i) {
    if (!plan.photos[i].upToDate)
      work.push_back(i);
  }
  const std::string thumbDir = WithoutTrailingSlash(params.thumbDir);
  // Only a run with thumbnails to make loads the imaging module, and one that cannot load it
  // makes nothing.
  const ThumbnailCodec* codec = nullptr;
  if (!work.empty()) {
    Result<const ImagingCodecs*> loaded = imaging.Codecs();
    if (!loaded) {
      result.error = loaded.reason() + ".";
      observer.RunEnded(result);
      return result;
    }
    codec = (*loaded)->thumbnails;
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
  // What runs killed part-way left in the folder goes first.
  std::unordered_set<std::string_view> thumbNames;
  for (const PlannedThumbnail& photo : plan.photos)
    thumbNames.insert(photo.thumbName);
  (void)RemoveStaleTemporaries(thumbDir, startedNs,
                               [&](std::string_view name) { return thumbNames.count(name) != 0; });
  observer.RunStarted(plan);
  if (work.empty()) {
    // Nothing to decode: the imaging module is not even loaded.
    observer.RunEnded(result);
    return result;
  }

  const int jobs = std::max(1, std::min(EffectiveJobs(params.jobs), static_cast<int>(work.size())));
  // The photos in work share the cores; libvips' own threads for one image take the rest.
  codec->Start(std::max(1, EffectiveJobs(0) / jobs));

  struct Done {
    size_t index;
    std::string reason;  // empty when made
    bool overPixelLimit;
  };
  std::mutex lock;
  std::condition_variable changed;
  std::deque<Done> finished;
  int running = jobs;
  std::atomic<size_t> next{0};
  MemoryBudget budget(kDecodeBudget);

  const auto worker = [&] {
    for (;;) {
      if (stopRequested.load())
        break;
      const size_t k = next++;
      if (k >= work.size())
        break;
      const PlannedThumbnail& photo = plan.photos[work[k]];
      bool overPixelLimit = false;
      const Result<std::string> made = MakeOne(photo, params, *codec, budget, overPixelLimit);
      std::string reason = made.ok() ? std::string() : made.reason();
      if (made) {
        if (const Status written = WriteImageFile(thumbDir, photo.thumbName, *made); !written)
          reason = written.reason();
      }
      std::lock_guard<std::mutex> guard(lock);
      finished.push_back({work[k], std::move(reason), overPixelLimit});
      changed.notify_one();
    }
    codec->EndThread();
    std::lock_guard<std::mutex> guard(lock);
    --running;
    changed.notify_one();
  };
  std::vector<std::thread> workers;
  workers.reserve(static_cast<size_t>(jobs));
  for (int j = 0; j < jobs; ++j)
    workers.emplace_back(worker);

  // The observer hears of every photo on this thread, in the order they were done.
  ThumbnailProgress progress;
  progress.toMake = work.size();
  std::deque<Done> batch;
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(lock);
      changed.wait(guard, [&] { return !finished.empty() || running == 0; });
      if (finished.empty() && running == 0)
        break;
      batch.swap(finished);
    }
    for (Done& done : batch) {
      progress.photo = &plan.photos[done.index];
      ++progress.done;
      if (done.reason.empty()) {
        ++progress.made;
        observer.PhotoDone(progress, nullptr);
      } else {
        ++progress.failed;
        result.failures.push_back(
            {plan.photos[done.index].photoName, std::move(done.reason), done.overPixelLimit});
        observer.PhotoDone(progress, &result.failures.back());
      }
    }
    batch.clear();
  }
  for (std::thread& w : workers)
    w.join();

  result.made = progress.made;
  result.failed = progress.failed;
  result.stopped = progress.done < work.size();
  observer.RunEnded(result);
  return result;
}

std::string ThumbnailSummary(const ThumbnailResult& result) {
  return Counted(result.made, "thumbnail", "thumbnails") + " made, " +
         std::to_string(result.upToDate) + " up to date, " + std::to_string(result.failed) +
         " failed.";
}

int EffectiveJobs(int requested) {
  if (requested > 0)
    return requested;
  return std::min(UsableCores(), kMaxThumbnailJobs);
}

}  // namespace orv
