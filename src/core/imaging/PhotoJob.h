// Every web image of a set of photos: for each photo a list of outputs (size, quality, format),
// all made from one decode of the photo, and the photo's facts, read in the same open. The
// plan judges what is up to date (from the manifest the job keeps in its output folder, or from
// the outputs themselves); the run works on several photos at once, with an observer for
// progress and an atomic stop flag, and reports per photo its facts and the outputs made.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/imaging/DecodeLimits.h"
#include "core/imaging/PhotoFacts.h"
#include "core/imaging/PhotoFormats.h"
#include "core/platform/Messages.h"
#include "core/platform/Result.h"

namespace orv {

class PhotoCodec;
struct PhotoJobPlanDetail;

struct OutputRequest {
  std::string name;         // relative to the output folder; folders in it are made when missing
  ImageSize box{120, 120};  // fitted inside with the aspect kept, never enlarged
  int quality = 85;         // 1 to 100, for JPEG, WebP and AVIF
  OutputFormat format = OutputFormat::Jpeg;
  friend bool operator==(const OutputRequest&, const OutputRequest&) = default;
};

struct PhotoRequest {
  std::string name;  // relative to the photos folder; the manifest knows the photo by it
  std::vector<OutputRequest> outputs;  // none: only the facts are read
};

struct PhotoJobParams {
  std::string photosDir;
  std::string outputDir;  // made when missing; holds the manifest
  std::vector<PhotoRequest> photos;
  int jobs = 0;             // photos in work at once; 0: one per usable core
  bool force = false;       // make every output again
  bool useManifest = true;  // read and keep the manifest in the output folder
  // Remove the outputs the manifest lists that no photo of this job asks for (those of photos
  // that are gone, and those a photo no longer has). Nothing else is ever removed.
  bool removeUnrequested = false;
  // Read the facts of a photo whose outputs are all up to date when the manifest has none;
  // without it, such a photo comes without facts.
  bool wantFacts = true;
  // An output the manifest records stands when it has the size this run would give it,
  // whatever box and quality it was made for (the rule of the outputs judged without a
  // manifest); otherwise only one made for the same box and quality does.
  bool keepBySize = false;
  DecodeLimits limits;  // a photo over them is refused before it is decoded
};

inline constexpr int kMaxPhotoJobs = 256;
inline constexpr int kMaxOutputSide = 10000;

// Why the parameters cannot run, or Ok: empty folders, names that leave their folder, two
// outputs under one name, sizes or qualities out of range.
Status CheckPhotoJobParams(const PhotoJobParams& params);

struct OutputMade {
  std::string name;
  ImageSize size;
  friend bool operator==(const OutputMade&, const OutputMade&) = default;
};

enum class PhotoState {
  NotDone,   // the run stopped before the photo was begun
  Made,      // its outputs were made
  UpToDate,  // every output was up to date
  Failed,
};

struct PhotoOutcome {
  PhotoState state = PhotoState::NotDone;
  Status status;  // the reason, for a failed photo
  bool factsKnown = false;
  PhotoFacts facts;
  std::vector<OutputMade> outputs;  // each output asked for, made or up to date, in order
};

struct PlannedPhoto {
  bool upToDate = false;      // every output is up to date
  bool readFacts = false;     // up to date, but its facts must be read from the photo
  bool fromManifest = false;  // judged up to date by the manifest's record
  // For one judged up to date from its files (not by the manifest): each output as found.
  std::vector<OutputMade> outputsFound;
};

struct PhotoJobPlan {
  std::vector<PlannedPhoto> photos;  // one per photo asked for, in the same order
  size_t toMake = 0;
  size_t upToDate = 0;
  std::vector<std::string> toRemove;  // outputs to remove (with removeUnrequested)
  std::vector<Message> notes;         // a manifest that could not be used, and why
  // No name in the output folder was added or removed since the manifest was saved there
  // (so, for one, no temporary of a killed run was left in it since).
  bool outputDirUnchanged = false;
  // The run saves the manifest even with nothing to make: there is none yet, or it no longer
  // tells what the folders hold.
  bool saveManifest = false;
  // The manifest as read and each photo's file size and time, for the run.
  std::shared_ptr<const PhotoJobPlanDetail> detail;

  // What is known of the photo at `index` of `params` (the parameters this is the plan of):
  // for one that is up to date, its outputs and its facts as the manifest records them (read
  // from it only now); for any other, an outcome not begun.
  PhotoOutcome Known(const PhotoJobParams& params, size_t index) const;
};

// What becomes of each photo. Fails when the parameters are refused or the output folder
// cannot be read.
Result<PhotoJobPlan> PlanPhotoJob(const PhotoJobParams& params);

struct PhotoJobProgress {
  size_t done = 0;  // photos worked on so far (made, failed or facts read)
  size_t toWork = 0;
  size_t made = 0;
  size_t failed = 0;
};

struct PhotoJobResult {
  std::vector<PhotoOutcome> photos;  // one per photo asked for, in the same order
  size_t made = 0;
  size_t upToDate = 0;
  size_t failed = 0;
  bool stopped = false;  // a stop came before every photo was worked on
  std::vector<std::string> removed;
  std::vector<Message> notes;  // the plan's, and a manifest that could not be saved
};

// Called on the thread that runs RunPhotoJob only, never from the workers.
class PhotoJobObserver {
 public:
  virtual ~PhotoJobObserver() = default;
  virtual void JobStarted(const PhotoJobPlan& /*plan*/) {}
  virtual void PhotoDone(const PhotoJobProgress& /*progress*/, size_t /*index*/,
                         const PhotoOutcome& /*outcome*/) {}
  virtual void JobEnded(const PhotoJobResult& /*result*/) {}
};

// Makes what the plan found not up to date. Each output is written to a temporary file beside
// its place and renamed into it only when complete. A photo that cannot be read is reported
// and the run goes on. After `stopRequested` is set no further photo is begun; those in work are
// finished. The manifest is saved at the end, also after a stop. Fails only when the run cannot
// start (the output folder cannot be made). The photos are read through the imaging module of
// this program, loaded when the first photo is read.
Result<PhotoJobResult> RunPhotoJob(const PhotoJobParams& params, const PhotoJobPlan& plan,
                                   PhotoJobObserver& observer,
                                   const std::atomic<bool>& stopRequested);
// The same with another codec (tests).
Result<PhotoJobResult> RunPhotoJob(const PhotoJobParams& params, const PhotoJobPlan& plan,
                                   PhotoJobObserver& observer,
                                   const std::atomic<bool>& stopRequested, PhotoCodec& codec);

// The jobs a run uses for `requested` (0: the usable cores).
int PhotoJobThreads(int requested);

}  // namespace orv
