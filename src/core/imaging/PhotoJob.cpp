#include "core/imaging/PhotoJob.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "core/imaging/ImagingFiles.h"
#include "core/imaging/ImagingModule.h"
#include "core/imaging/PhotoCodec.h"
#include "core/imaging/PhotoManifest.h"
#include "core/platform/DirectoryListing.h"
#include "core/platform/FileSystem.h"
#include "core/platform/HelperThread.h"
#include "core/platform/Paths.h"
#include "core/platform/Strings.h"

namespace orv {

namespace {

// A name that stays inside its folder: relative, with no empty, "." or ".." part.
bool IsInsideName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos)
    return false;
  size_t start = 0;
  for (;;) {
    const size_t slash = name.find('/', start);
    const std::string_view part = name.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == "." || part == "..")
      return false;
    if (slash == std::string_view::npos)
      return true;
    start = slash + 1;
  }
}

std::string FolderOf(std::string_view name) {
  const size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash));
}

std::string LastPart(std::string_view name) {
  const size_t slash = name.rfind('/');
  return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

ImageSize LargestBox(const std::vector<OutputRequest>& outputs) {
  ImageSize box{1, 1};
  for (const OutputRequest& output : outputs) {
    box.width = std::max(box.width, output.box.width);
    box.height = std::max(box.height, output.box.height);
  }
  return box;
}

bool FitsBox(ImageSize size, ImageSize box) {
  return size.width <= box.width && size.height <= box.height;
}

// Whether the outputs exist, without a system call per output. A folder whose modification
// time is still the one the manifest recorded has lost no output since: the outputs the
// manifest lists in it stand. Any other folder is listed once, when first asked about (by
// whichever thread asks first), and its names looked up.
class ExistingOutputs {
 public:
  ExistingOutputs(const std::string& outputDir, const std::vector<PhotoRequest>& photos,
                  const ManifestIndex* manifest, bool outputDirUnchanged)
      : outputDir_(outputDir) {
    std::unordered_map<std::string_view, int64_t> recorded;
    if (manifest != nullptr) {
      for (const ManifestFolder& folder : manifest->folders)
        recorded.emplace(folder.name, folder.modifiedNs);
    }
    const Folder* last = nullptr;
    std::string_view lastFolder;
    for (const PhotoRequest& photo : photos) {
      for (const OutputRequest& output : photo.outputs) {
        const std::string_view folder = FolderPart(output.name);
        // Most outputs go where the one before went.
        if (last != nullptr && folder == lastFolder)
          continue;
        const auto [at, added] = folders_.try_emplace(std::string(folder));
        last = &at->second;
        lastFolder = folder;
        if (!added)
          continue;
        Folder& entry = at->second;
        struct stat st {};
        const auto time = recorded.find(folder);
        // The output folder itself is changed by the manifest's own save: it is judged by the
        // time the manifest took its name instead.
        entry.unchanged =
            folder.empty()
                ? outputDirUnchanged
                : time != recorded.end() &&
                      ::stat(FolderIn(outputDir, std::string(folder)).c_str(), &st) == 0 &&
                      ModifiedNs(st) == time->second;
      }
    }
    const auto root = folders_.find(std::string());
    root_ = root == folders_.end() ? nullptr : &root->second;
  }

  // Whether `name`, which the manifest lists as made, exists.
  bool Has(const std::string& name) {
    const std::string_view folder = FolderPart(name);
    Folder* entry = root_;
    if (!folder.empty()) {
      const auto found = folders_.find(std::string(folder));
      entry = found == folders_.end() ? nullptr : &found->second;
    }
    if (entry == nullptr)
      return false;
    if (entry->unchanged)
      return true;
    std::call_once(entry->listed, [&] {
      if (Result<DirectoryNames> names =
              ListDirectoryNameViews(FolderIn(outputDir_, std::string(folder))))
        entry->names = std::move(*names);
    });
    // A listing comes in name order: a name is looked up by halves.
    const std::string_view last =
        folder.empty() ? std::string_view(name) : std::string_view(name).substr(folder.size() + 1);
    const std::vector<std::string_view>& names = entry->names.names;
    const auto at = std::lower_bound(
        names.begin(), names.end(), last,
        [](std::string_view a, std::string_view b) { return WindowsNameLess(a, b); });
    return at != names.end() && *at == last;
  }

 private:
  // The folder part of an output's name ("" for one in the output folder itself).
  static std::string_view FolderPart(std::string_view name) {
    const size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : name.substr(0, slash);
  }
  struct Folder {
    bool unchanged = false;
    std::once_flag listed;
    DirectoryNames names;
  };
  std::string outputDir_;
  std::unordered_map<std::string, Folder> folders_;
  Folder* root_ = nullptr;
};

// Whether an output of `size`, made for `madeBox`, has the size a run for `box` gives it: one
// that fills the box in one direction has it; one that filled the box it was made for in
// neither was not resized, so it is the photo's own size, which any box it fits keeps.
bool SizeStands(ImageSize size, ImageSize box, ImageSize madeBox) {
  return FitsBox(size, box) && (size.width == box.width || size.height == box.height ||
                                (size.width < madeBox.width && size.height < madeBox.height));
}

const ManifestOutputView* Recorded(const ManifestIndex& manifest, const ManifestPhotoView& photo,
                                   const OutputRequest& output, bool keepBySize) {
  for (const ManifestOutputView& made : manifest.OutputsOf(photo)) {
    if (made.name != output.name || made.format != output.format)
      continue;
    if (keepBySize ? SizeStands(made.size, output.box, made.box)
                   : made.box == output.box &&
                         (made.quality == output.quality || !FormatInfo(output.format).hasQuality))
      return &made;
  }
  return nullptr;
}

// Without a record: an output is up to date when it is newer than its photo, holds all the data
// its header promises (a file cut short is made again) and has the size this run would give
// it. One that fills the box in one direction has that size (it was made from this photo,
// which is older); one that fills it in neither was not resized, so it has the photo's own
// size, upright, which is its stored size or that turned.
std::optional<ImageSize> OutputJudgedUpToDate(int outputFd, const OutputRequest& output,
                                              const struct stat& photo, int photosFd,
                                              const std::string& photoName,
                                              std::optional<ImageSize>& photoSize) {
  const int fd = ::openat(outputFd, output.name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  const FdCloser closer(fd);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      ModifiedNs(st) <= ModifiedNs(photo))
    return std::nullopt;
  FileBytes bytes(fd, static_cast<uint64_t>(st.st_size));
  const OutputFormatInfo& format = FormatInfo(output.format);
  const std::optional<ImageSize> size = FormatInfo(format.readAs).headerSize(bytes);
  if (!size || !FitsBox(*size, output.box) ||
      !format.endsWhole(bytes, static_cast<uint64_t>(st.st_size)))
    return std::nullopt;
  if (size->width == output.box.width || size->height == output.box.height)
    return size;
  if (!photoSize) {
    const int photoFd = ::openat(photosFd, photoName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    const FdCloser photoCloser(photoFd);
    if (photoFd < 0)
      return std::nullopt;
    FileBytes photoBytes(photoFd);
    photoSize = HeaderSize(photoBytes);
    if (!photoSize)
      return std::nullopt;
  }
  if (*size == *photoSize || *size == ImageSize{photoSize->height, photoSize->width})
    return size;
  return std::nullopt;
}

// What decoding the photo at `path` for outputs inside `box` holds, from its header (0 when the
// header does not read: the codec then gives the reason). A photo of a format the codec cannot
// read fails here, before any of the budget is given to it.
Result<size_t> DecodeCost(const std::string& path, ImageSize box, PhotoCodec& codec) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  const FdCloser closer(fd);
  if (fd < 0)
    return size_t{0};
  FileBytes bytes(fd);
  if (const PhotoFormat* format = FormatOfBytes(bytes); format && !codec.CanLoad(format->id))
    return UnreadableFormat(*format);
  const Result<PhotoHeader> header = ReadPhotoHeader(bytes);
  return header ? static_cast<size_t>(PhotoDecodeMemory(*header, box)) : size_t{0};
}

struct PlanContext {
  const PhotoJobParams& params;
  int photosFd = -1;
  int outputFd = -1;
  ExistingOutputs* existing = nullptr;
  const ManifestIndex* manifest = nullptr;  // nullptr: none to judge by
};

// The manifest's record of each photo asked for (nullptr: none). The manifest lists the photos
// in the order the run that saved it was asked for them, so a rerun over the same photos finds
// each at its place; only a photo found elsewhere is looked up by name, and the walk goes on
// from its record.
std::vector<const ManifestPhotoView*> RecordsOf(const std::vector<PhotoRequest>& photos,
                                                const ManifestIndex& manifest) {
  std::vector<const ManifestPhotoView*> records(photos.size(), nullptr);
  const std::vector<ManifestPhotoView>& recorded = manifest.photos;
  std::unordered_map<std::string_view, size_t> byName;
  size_t at = 0;
  for (size_t i = 0; i < photos.size(); ++i) {
    if (at < recorded.size() && recorded[at].name == photos[i].name) {
      records[i] = &recorded[at++];
      continue;
    }
    if (byName.empty()) {
      byName.reserve(recorded.size());
      for (size_t k = 0; k < recorded.size(); ++k)
        byName.emplace(recorded[k].name, k);
    }
    if (const auto found = byName.find(photos[i].name); found != byName.end()) {
      records[i] = &recorded[found->second];
      at = found->second + 1;
    }
  }
  return records;
}

void JudgePhoto(const PlanContext& c, const PhotoRequest& request, const ManifestPhotoView* record,
                PlannedPhoto& planned, uint64_t& fileSize, int64_t& modifiedNs) {
  struct stat photo {};
  if (::fstatat(c.photosFd, request.name.c_str(), &photo, 0) != 0 || !S_ISREG(photo.st_mode))
    return;  // the run reports why
  fileSize = static_cast<uint64_t>(photo.st_size);
  modifiedNs = ModifiedNs(photo);
  if (c.params.force || (c.outputFd < 0 && !request.outputs.empty()))
    return;
  if (c.manifest != nullptr) {
    // A photo the manifest knows is judged by it alone: one that changed since, or an output
    // it did not make, is made again.
    if (record != nullptr) {
      const ManifestPhotoView& entry = *record;
      if (entry.fileSize != fileSize || entry.modifiedNs != modifiedNs)
        return;
      for (const OutputRequest& output : request.outputs) {
        if (Recorded(*c.manifest, entry, output, c.params.keepBySize) == nullptr ||
            !c.existing->Has(output.name))
          return;
      }
      // What the record tells of the photo is read from it when asked for (Known).
      planned.upToDate = true;
      planned.fromManifest = true;
      planned.readFacts = !entry.factsKnown && c.params.wantFacts;
      return;
    }
  }
  if (request.outputs.empty()) {
    planned.readFacts = true;
    return;
  }
  // Each output is opened to be judged, and a missing one fails the open: no folder listing.
  std::optional<ImageSize> photoSize;
  for (const OutputRequest& output : request.outputs) {
    const std::optional<ImageSize> size =
        OutputJudgedUpToDate(c.outputFd, output, photo, c.photosFd, request.name, photoSize);
    if (!size) {
      planned.outputsFound.clear();
      return;
    }
    planned.outputsFound.push_back({output.name, *size});
  }
  planned.upToDate = true;
  planned.readFacts = c.params.wantFacts;
}

}  // namespace

// What the plan keeps beside each photo for the manifest it writes.
struct PhotoStat {
  uint64_t fileSize = 0;
  int64_t modifiedNs = 0;
};

struct PhotoJobPlanDetail {
  std::optional<ManifestIndex> manifest;
  std::vector<PhotoStat> stats;
  std::vector<const ManifestPhotoView*> records;  // each photo's record in `manifest`, or nullptr
};

Status CheckPhotoJobParams(const PhotoJobParams& params) {
  if (params.photosDir.empty())
    return Fail("Choose the folder that holds the photos.");
  if (params.outputDir.empty())
    return Fail("Choose the folder for the images.");
  if (params.jobs < 0 || params.jobs > kMaxPhotoJobs)
    return Fail("The number of jobs must be from 0 to " + std::to_string(kMaxPhotoJobs) + ".");
  // Names in rising order (a listing's) differ from one another; only others are hashed to
  // find two alike.
  bool rising = true;
  const std::string* previous = nullptr;
  for (const PhotoRequest& photo : params.photos) {
    if (!IsInsideName(photo.name))
      return Fail("The photo name \"" + photo.name + "\" does not name a file in the folder.");
    if (photo.outputs.size() > kMostOutputsPerPhoto)
      return Fail("A photo can have at most " + std::to_string(kMostOutputsPerPhoto) + " outputs.");
    for (const OutputRequest& output : photo.outputs) {
      if (!IsInsideName(output.name) || output.name == kManifestName)
        return Fail("The output name \"" + output.name + "\" does not name a file in the folder.");
      rising = rising && (previous == nullptr || WindowsNameLess(*previous, output.name));
      previous = &output.name;
      if (output.box.width < 1 || output.box.width > kMaxOutputSide || output.box.height < 1 ||
          output.box.height > kMaxOutputSide)
        return Fail("The width and height of an image must be from 1 to " +
                    std::to_string(kMaxOutputSide) + ".");
      if (output.quality < 1 || output.quality > 100)
        return Fail("The quality must be from 1 to 100.");
    }
  }
  if (!rising) {
    std::unordered_set<std::string_view> names;
    for (const PhotoRequest& photo : params.photos) {
      for (const OutputRequest& output : photo.outputs) {
        if (!names.insert(output.name).second)
          return Fail("Two outputs are named \"" + output.name + "\".");
      }
    }
  }
  return Ok();
}

Result<PhotoJobPlan> PlanPhotoJob(const PhotoJobParams& params) {
  if (Status checked = CheckPhotoJobParams(params); !checked)
    return std::move(checked).failure();
  PhotoJobPlan plan;
  plan.photos.resize(params.photos.size());
  auto detail = std::make_shared<PhotoJobPlanDetail>();
  detail->stats.resize(params.photos.size());
  const std::string outputDir = WithoutTrailingSlash(params.outputDir);
  const int photosFd =
      ::open(WithoutTrailingSlash(params.photosDir).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (photosFd < 0)
    return Fail("Cannot read the photos folder " + params.photosDir + ": " + SystemReason(errno) +
                ".");
  const FdCloser photosCloser(photosFd);
  // With no output folder yet, nothing is up to date.
  const int outputFd = ::open(outputDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const FdCloser outputCloser(outputFd);

  if (params.useManifest && outputFd >= 0) {
    Result<std::optional<ManifestIndex>> loaded = LoadManifestIndex(outputDir);
    if (loaded) {
      detail->manifest = std::move(*loaded);
    } else {
      Message note;
      note.kind = MessageKind::Warning;
      note.icon = MessageIcon::Warning;
      note.text = "The photo manifest " + JoinPath(outputDir, std::string(kManifestName)) +
                  " was not used (" + loaded.reason() + "); it is made again.";
      plan.notes.push_back(std::move(note));
    }
  }
  if (detail->manifest && detail->manifest->savedNs != 0) {
    struct stat st {};
    plan.outputDirUnchanged =
        ::fstat(outputFd, &st) == 0 && ModifiedNs(st) == detail->manifest->savedNs;
  }
  detail->records = detail->manifest
                        ? RecordsOf(params.photos, *detail->manifest)
                        : std::vector<const ManifestPhotoView*>(params.photos.size(), nullptr);
  const std::vector<const ManifestPhotoView*>& records = detail->records;
  // Only the manifest's outputs are looked up there; the others are opened to be judged.
  static const std::vector<PhotoRequest> kNoPhotos;
  ExistingOutputs existing(outputDir, outputFd >= 0 && detail->manifest ? params.photos : kNoPhotos,
                           detail->manifest ? &*detail->manifest : nullptr,
                           plan.outputDirUnchanged);
  const PlanContext context{params, photosFd, outputFd, &existing,
                            detail->manifest ? &*detail->manifest : nullptr};
  // Judged on several threads, each taking a run of photos at a time: a rerun over a large
  // folder is mostly this.
  constexpr size_t kRun = 64;
  const size_t count = params.photos.size();
  const size_t threads =
      std::min<size_t>(static_cast<size_t>(PhotoJobThreads(params.jobs)), (count + 255) / 256);
  std::atomic<size_t> next{0};
  const auto judge = [&] {
    for (size_t from = next.fetch_add(kRun); from < count; from = next.fetch_add(kRun)) {
      for (size_t i = from; i < std::min(count, from + kRun); ++i)
        JudgePhoto(context, params.photos[i], records[i], plan.photos[i], detail->stats[i].fileSize,
                   detail->stats[i].modifiedNs);
    }
  };
  std::vector<std::thread> helpers;
  for (size_t t = 1; t < threads; ++t)
    helpers.emplace_back(judge);
  judge();
  for (std::thread& helper : helpers)
    helper.join();
  bool allFromManifest = true;
  for (const PlannedPhoto& photo : plan.photos) {
    ++(photo.upToDate ? plan.upToDate : plan.toMake);
    allFromManifest = allFromManifest && photo.fromManifest;
  }

  if (params.removeUnrequested && detail->manifest) {
    std::unordered_set<std::string_view> wanted;
    for (const PhotoRequest& photo : params.photos) {
      for (const OutputRequest& output : photo.outputs)
        wanted.insert(output.name);
    }
    for (const ManifestPhotoView& photo : detail->manifest->photos) {
      for (const ManifestOutputView& output : detail->manifest->OutputsOf(photo)) {
        if (wanted.count(output.name) == 0 && IsInsideName(output.name))
          plan.toRemove.emplace_back(output.name);
      }
    }
  }
  // A manifest that judged every photo is kept as it is (also when a folder of outputs was
  // listed because a name in it came or went: the listing found every output).
  plan.saveManifest = params.useManifest && outputFd >= 0 &&
                      (!detail->manifest || !allFromManifest || !plan.toRemove.empty());
  plan.detail = std::move(detail);
  return plan;
}

PhotoOutcome PhotoJobPlan::Known(const PhotoJobParams& params, size_t index) const {
  PhotoOutcome known;
  if (index >= photos.size() || index >= params.photos.size() || !photos[index].upToDate ||
      detail == nullptr)
    return known;
  const PlannedPhoto& planned = photos[index];
  known.state = PhotoState::UpToDate;
  if (!planned.fromManifest) {
    known.outputs = planned.outputsFound;
    return known;
  }
  const ManifestIndex& manifest = *detail->manifest;
  const ManifestPhotoView& entry = *detail->records[index];
  const PhotoRequest& request = params.photos[index];
  known.outputs.reserve(request.outputs.size());
  for (const OutputRequest& output : request.outputs) {
    const ManifestOutputView* made = Recorded(manifest, entry, output, params.keepBySize);
    if (made == nullptr)
      return PhotoOutcome{};  // not the parameters of this plan
    known.outputs.push_back({output.name, made->size});
  }
  known.factsKnown = entry.factsKnown && params.wantFacts;
  if (known.factsKnown)
    known.facts = manifest.FactsOf(entry);
  return known;
}

int PhotoJobThreads(int requested) {
  if (requested > 0)
    return requested;
  return std::min(UsableCores(), kMaxPhotoJobs);
}

Result<PhotoJobResult> RunPhotoJob(const PhotoJobParams& params, const PhotoJobPlan& plan,
                                   PhotoJobObserver& observer,
                                   const std::atomic<bool>& stopRequested) {
  ImagingModule imaging = ImagingModule::ForThisProgram();
  return RunPhotoJob(params, plan, observer, stopRequested, imaging.Photos());
}

Result<PhotoJobResult> RunPhotoJob(const PhotoJobParams& params, const PhotoJobPlan& plan,
                                   PhotoJobObserver& observer,
                                   const std::atomic<bool>& stopRequested, PhotoCodec& codec) {
  if (plan.photos.size() != params.photos.size() || plan.detail == nullptr)
    return Fail("The plan is not the plan of these photos.");
  const std::string photosDir = WithoutTrailingSlash(params.photosDir);
  const std::string outputDir = WithoutTrailingSlash(params.outputDir);
  PhotoJobResult result;
  result.notes = plan.notes;
  result.photos.resize(params.photos.size());
  std::vector<size_t> work;
  for (size_t i = 0; i < plan.photos.size(); ++i) {
    const PlannedPhoto& planned = plan.photos[i];
    if (planned.upToDate) {
      result.photos[i] = plan.Known(params, i);
      ++result.upToDate;
    }
    if (!planned.upToDate || planned.readFacts)
      work.push_back(i);
  }
  // Every folder an output goes into, made before the first photo is begun.
  std::set<std::string> folders;
  for (const size_t i : work) {
    if (plan.photos[i].upToDate)
      continue;
    for (const OutputRequest& output : params.photos[i].outputs)
      folders.insert(FolderIn(outputDir, FolderOf(output.name)));
  }
  if (!work.empty() || params.useManifest || !plan.toRemove.empty())
    folders.insert(outputDir);
  for (const std::string& folder : folders) {
    if (Status made = MakeDirectories(folder, 0777); !made)
      return Fail("Cannot create the folder " + folder + ": " + made.reason() + ".");
  }
  for (const std::string& name : plan.toRemove) {
    if (::unlink(JoinPath(outputDir, name).c_str()) == 0)
      result.removed.push_back(name);
  }
  observer.JobStarted(plan);

  struct Done {
    size_t index;
    PhotoOutcome outcome;
    PhotoStat stat;
  };
  std::vector<PhotoStat> stats = plan.detail->stats;
  std::mutex lock;
  std::condition_variable changed;
  std::deque<Done> finished;
  std::atomic<size_t> next{0};
  const int jobs =
      std::max(1, std::min(PhotoJobThreads(params.jobs), static_cast<int>(work.size())));
  int running = work.empty() ? 0 : jobs;
  if (!work.empty())
    codec.Start(std::max(1, PhotoJobThreads(0) / jobs));
  MemoryBudget budget(kDecodeBudget);

  const auto worker = [&] {
    for (;;) {
      if (stopRequested.load())
        break;
      const size_t k = next++;
      if (k >= work.size())
        break;
      const size_t index = work[k];
      const PhotoRequest& request = params.photos[index];
      const bool factsOnly = plan.photos[index].upToDate;
      Done done{index, factsOnly ? plan.Known(params, index) : PhotoOutcome{}, {}};
      const std::string path = JoinPath(photosDir, request.name);
      struct stat st {};
      if (::stat(path.c_str(), &st) == 0) {
        done.stat = {static_cast<uint64_t>(st.st_size), ModifiedNs(st)};
      }
      std::vector<CodecOutput> outputs;
      if (!factsOnly) {
        for (const OutputRequest& output : request.outputs)
          outputs.push_back({output.box, output.quality, output.format});
      }
      Result<size_t> cost =
          outputs.empty() ? size_t{0} : DecodeCost(path, LargestBox(request.outputs), codec);
      Result<DecodedPhoto> decoded = [&]() -> Result<DecodedPhoto> {
        if (!cost)
          return std::move(cost).failure();
        const size_t share = budget.Take(*cost);
        Result<DecodedPhoto> made = codec.Make(path, outputs, params.limits);
        budget.Give(share);
        return made;
      }();
      PhotoOutcome& outcome = done.outcome;
      if (!decoded) {
        if (factsOnly) {
          // The outputs stand; only the facts could not be read.
          outcome.factsKnown = false;
        } else {
          outcome.state = PhotoState::Failed;
          outcome.status = std::move(decoded).failure();
        }
      } else {
        outcome.factsKnown = true;
        outcome.facts = PhotoFacts{};
        outcome.facts.size = decoded->size;
        ReadFacts(decoded->metadata, outcome.facts);
        if (!factsOnly) {
          outcome.state = PhotoState::Made;
          for (size_t o = 0; o < request.outputs.size(); ++o) {
            const OutputRequest& output = request.outputs[o];
            const EncodedOutput& encoded = decoded->outputs[o];
            const std::string name = JoinPath(outputDir, output.name);
            if (Status written = WriteImageFile(FolderIn(outputDir, FolderOf(output.name)),
                                                LastPart(output.name), encoded.bytes);
                !written) {
              outcome.state = PhotoState::Failed;
              outcome.status = std::move(written).failure();
              break;
            }
            outcome.outputs.push_back({output.name, encoded.size});
          }
        }
      }
      std::lock_guard<std::mutex> guard(lock);
      finished.push_back(std::move(done));
      changed.notify_one();
    }
    codec.EndThread();
    std::lock_guard<std::mutex> guard(lock);
    --running;
    changed.notify_one();
  };
  std::vector<std::thread> workers;
  if (!work.empty()) {
    for (int j = 0; j < jobs; ++j)
      workers.emplace_back(worker);
  }

  // The observer hears of every photo on this thread, in the order they were done.
  PhotoJobProgress progress;
  progress.toWork = work.size();
  std::deque<Done> batch;
  std::vector<bool> worked(params.photos.size(), false);
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(lock);
      changed.wait(guard, [&] { return !finished.empty() || running == 0; });
      if (finished.empty() && running == 0)
        break;
      batch.swap(finished);
    }
    for (Done& done : batch) {
      ++progress.done;
      worked[done.index] = true;
      if (done.outcome.state == PhotoState::Made)
        ++progress.made;
      else if (done.outcome.state == PhotoState::Failed)
        ++progress.failed;
      if (done.stat.fileSize != 0 || done.stat.modifiedNs != 0)
        stats[done.index] = done.stat;
      result.photos[done.index] = std::move(done.outcome);
      observer.PhotoDone(progress, done.index, result.photos[done.index]);
    }
    batch.clear();
  }
  for (std::thread& w : workers)
    w.join();
  result.made = progress.made;
  result.failed = progress.failed;
  result.stopped = progress.done < work.size();

  // A rerun that found everything as the manifest has it leaves the manifest as it is.
  const bool anyChange = !work.empty() || !result.removed.empty() || plan.saveManifest;
  if (params.useManifest && anyChange) {
    // Every photo made or up to date as it is now; any other keeps what was recorded of it,
    // so that its outputs can still be removed when it is gone.
    PhotoManifest manifest;
    std::unordered_set<std::string_view> written;
    for (size_t i = 0; i < params.photos.size(); ++i) {
      const PhotoOutcome& outcome = result.photos[i];
      if (outcome.state != PhotoState::Made && outcome.state != PhotoState::UpToDate)
        continue;
      ManifestPhoto& entry = manifest.photos.emplace_back();
      entry.name = params.photos[i].name;
      entry.fileSize = stats[i].fileSize;
      entry.modifiedNs = stats[i].modifiedNs;
      entry.factsKnown = outcome.factsKnown;
      entry.facts = outcome.facts;
      for (size_t o = 0; o < outcome.outputs.size(); ++o) {
        const OutputRequest& request = params.photos[i].outputs[o];
        entry.outputs.push_back(
            {request.name, request.box, request.quality, request.format, outcome.outputs[o].size});
      }
      written.insert(params.photos[i].name);
    }
    if (plan.detail->manifest) {
      const std::unordered_set<std::string> removed(result.removed.begin(), result.removed.end());
      for (const ManifestPhotoView& old : plan.detail->manifest->photos) {
        if (written.count(old.name) != 0)
          continue;
        ManifestPhoto kept = plan.detail->manifest->Record(old);
        std::erase_if(kept.outputs,
                      [&](const ManifestOutput& o) { return removed.count(o.name) != 0; });
        if (old.outputCount == 0 || !kept.outputs.empty())
          manifest.photos.push_back(std::move(kept));
      }
    }
    // The folders of outputs as every write and removal of this run left them (the output
    // folder itself, which the manifest's own save changes, is always listed).
    std::set<std::string> outputFolders;
    for (const PhotoRequest& photo : params.photos) {
      for (const OutputRequest& output : photo.outputs)
        outputFolders.insert(FolderOf(output.name));
    }
    for (const std::string& folder : outputFolders) {
      struct stat st {};
      if (!folder.empty() && ::stat(JoinPath(outputDir, folder).c_str(), &st) == 0)
        manifest.folders.push_back({folder, ModifiedNs(st)});
    }
    if (Status saved = SaveManifest(outputDir, manifest); !saved) {
      Message note;
      note.kind = MessageKind::Warning;
      note.icon = MessageIcon::Warning;
      note.text = "The photo manifest could not be saved in " + outputDir + ": " + saved.reason() +
                  ". The next run judges the images from the files.";
      result.notes.push_back(std::move(note));
    }
  }
  observer.JobEnded(result);
  return result;
}

}  // namespace orv
