#include "core/album/AlbumBuild.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "core/album/AlbumPage.h"
#include "core/album/AlbumText.h"
#include "core/album/AlbumTree.h"
#include "core/album/ViewerAssets.h"
#include "core/generator/HtmlText.h"
#include "core/imaging/PhotoFacts.h"
#include "core/imaging/PhotoJob.h"
#include "core/platform/FileContent.h"
#include "core/platform/FileSystem.h"
#include "core/platform/Paths.h"
#include "core/platform/SafeSave.h"
#include "core/platform/Strings.h"
#include "core/thumbfile/ThumbnailsFile.h"

namespace orv {

namespace {

std::string JoinRelative(const std::string& dir, std::string_view name) {
  return dir.empty() ? std::string(name) : dir + "/" + std::string(name);
}

// A number setting as a count: digits only, within the range.
Result<int> CountSetting(const char* name, const std::string& text, int low, int high) {
  const bool digits = !text.empty() && text.size() <= 7 &&
                      text.find_first_not_of("0123456789") == std::string::npos;
  const int value = digits ? Atoi(text) : -1;
  if (value < low || value > high) {
    return Fail(std::string(name) + " must be a number from " + std::to_string(low) + " to " +
                std::to_string(high) + ", not \"" + text + "\".");
  }
  return value;
}

// The path made absolute with every link resolved as far as it exists, the rest taken as
// written less "." and ".." parts: so that a folder yet to be made compares with one that is.
std::string Resolved(const std::string& path) {
  std::string absolute = path;
  if (absolute.empty() || absolute[0] != '/')
    absolute = JoinPath(CurrentDirectory(), path);
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= absolute.size()) {
    size_t slash = absolute.find('/', start);
    if (slash == std::string::npos)
      slash = absolute.size();
    const std::string part = absolute.substr(start, slash - start);
    if (part == "..") {
      if (!parts.empty())
        parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  // The longest existing beginning is resolved by the system.
  for (size_t keep = parts.size() + 1; keep-- > 0;) {
    std::string head = "/";
    for (size_t i = 0; i < keep; ++i)
      head = JoinPath(head, parts[i]);
    char real[PATH_MAX];
    if (::realpath(head.c_str(), real) == nullptr)
      continue;
    std::string resolved = real;
    for (size_t i = keep; i < parts.size(); ++i)
      resolved = JoinPath(resolved, parts[i]);
    return resolved;
  }
  return absolute;
}

bool Within(const std::string& inner, const std::string& outer) {
  return inner == outer || (inner.size() > outer.size() && inner.starts_with(outer) &&
                            (outer == "/" || inner[outer.size()] == '/'));
}

// A name unique among `taken` as the file systems of web hosts may fold case: "name", then
// "name-2", "name-3", ...
std::string Unique(const std::string& wanted, std::set<std::string>& taken) {
  const auto folded = [](std::string text) {
    for (char& c : text)
      c = static_cast<char>(FoldAscii(c));
    return text;
  };
  std::string name = wanted;
  for (int n = 2; !taken.insert(folded(name)).second; ++n)
    name = wanted + "-" + std::to_string(n);
  return name;
}

struct PlannedPhoto {
  const AlbumPhoto* photo = nullptr;
  std::string slug;
  const MadePhoto* old = nullptr;  // from the list of the last run
  bool upToDate = false;
  MadePhoto made;  // once published
  bool published = false;
};

struct PlannedAlbum {
  const Album* album = nullptr;
  std::string dir;  // from the output folder; empty for the top album
  std::string title;
  std::vector<size_t> photos;  // into the plan's photos, in listing order
  std::vector<PlannedAlbum> children;
  int depth = 0;
  // Filled when the pages are laid out.
  std::vector<size_t> ordered;  // the published photos, in album order
  size_t published = 0;         // its own and every album's below it
  const PlannedPhoto* cover = nullptr;
};

// What the photo job reports, passed on as the album's progress.
class JobBridge : public PhotoJobObserver {
 public:
  JobBridge(const std::vector<PlannedPhoto>& photos, const std::vector<size_t>& jobOrder,
            AlbumObserver& observer, std::vector<AlbumFailure>& failures)
      : photos_(photos), jobOrder_(jobOrder), observer_(observer), failures_(failures) {}
  void JobStarted(const PhotoJobPlan& plan) override { observer_.ImagesStarted(plan.toMake); }
  void PhotoDone(const PhotoJobProgress& progress, size_t index,
                 const PhotoOutcome& outcome) override {
    AlbumProgress album;
    album.done = progress.done;
    album.toMake = progress.toWork;
    album.failed = progress.failed;
    album.photo = photos_[jobOrder_[index]].photo->relPath;
    if (outcome.state == PhotoState::Failed) {
      failures_.push_back({album.photo, outcome.status.reason()});
      observer_.PhotoDone(album, &failures_.back());
    } else {
      observer_.PhotoDone(album, nullptr);
    }
  }

 private:
  const std::vector<PlannedPhoto>& photos_;
  const std::vector<size_t>& jobOrder_;
  AlbumObserver& observer_;
  std::vector<AlbumFailure>& failures_;
};

// The order the photo job is given the photos in: the largest file first. The job's threads
// take the next photo as each is free, so the last photos begun are the quickest, and the
// threads end close together instead of one finishing a large photo while the rest wait.
std::vector<size_t> LargestFirst(const std::vector<PlannedPhoto>& photos) {
  std::vector<size_t> order(photos.size());
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return photos[a].photo->size > photos[b].photo->size;
  });
  return order;
}

// The album's view of what the job read from a photo.
AlbumPhotoFacts AlbumFactsOf(const PhotoFacts& facts) {
  AlbumPhotoFacts album;
  album.size = facts.size;
  album.takenAt = facts.dateTaken.substr(0, 19);
  std::replace(album.takenAt.begin(), album.takenAt.end(), 'T', ' ');
  album.caption = facts.caption;
  std::vector<std::string> camera;
  std::string body = facts.make;
  // Most cameras repeat their maker in the model's name.
  if (!facts.model.empty())
    body = facts.model.starts_with(facts.make) || facts.make.empty()
               ? facts.model
               : facts.make + " " + facts.model;
  if (!body.empty())
    camera.push_back(body);
  if (facts.fNumber.known())
    camera.push_back(FNumberText(facts.fNumber));
  if (facts.exposureTime.known())
    camera.push_back(ExposureText(facts.exposureTime) + " s");
  if (facts.iso != 0)
    camera.push_back("ISO " + std::to_string(facts.iso));
  if (facts.focalLength.known())
    camera.push_back(FocalLengthText(facts.focalLength));
  for (const std::string& part : camera)
    album.camera += (album.camera.empty() ? "" : ", ") + part;
  return album;
}

// The four images of a photo, named after its slug in the images folder.
std::vector<OutputRequest> OutputsOf(const std::string& slug, const AlbumImageSettings& images) {
  const int thumbHeight = static_cast<int>(std::lround(images.thumbHeight * kThumbGrowth));
  const int sharpHeight = images.thumbHeight * 2;
  return {
      {ThumbName(slug), {thumbHeight * 4, thumbHeight}, images.thumbQuality, OutputFormat::Jpeg},
      {Thumb2xName(slug), {sharpHeight * 4, sharpHeight}, images.thumbQuality, OutputFormat::Jpeg},
      {WebName(slug), {images.webSize, images.webSize}, images.quality, OutputFormat::Jpeg},
      {WebLargeName(slug),
       {images.webSizeLarge, images.webSizeLarge},
       images.quality,
       OutputFormat::Jpeg},
  };
}

// What the pages need of a photo's images as made: the sharp thumbnail and the larger web copy
// only where they are larger than the plain ones (a small photo is never enlarged).
MadePhoto MadeOf(const PhotoOutcome& outcome, const std::string& slug) {
  MadePhoto made;
  made.slug = slug;
  made.thumb = outcome.outputs[0].size;
  if (outcome.outputs[1].size.height > made.thumb.height)
    made.thumb2xHeight = outcome.outputs[1].size.height;
  made.web = outcome.outputs[2].size;
  if (outcome.outputs[3].size.width > made.web.width)
    made.webLargeWidth = outcome.outputs[3].size.width;
  made.facts = AlbumFactsOf(outcome.facts);
  if (made.facts.size.width == 0)
    made.facts.size = outcome.outputs[3].size;
  return made;
}

class Builder {
 public:
  Builder(const AlbumParams& params, AlbumObserver& observer, const std::atomic<bool>& stop)
      : params_(params), observer_(observer), stop_(stop) {
    outDir_ = params.outDir;
    RemoveOneTrailing(outDir_, '/');
    imagesDir_ = JoinPath(outDir_, std::string(kAlbumImagesFolder));
  }

  Result<AlbumResult> Run();

 private:
  void PlanAlbum(const Album& album, PlannedAlbum& planned, const std::string& dir, int depth);
  void AssignSlugs();
  bool OutputExists(const std::string& relative) const;
  Status CheckNothingInTheWay(const std::vector<std::string>& files) const;
  Status SaveManifest(const AlbumManifest& manifest);
  void MakeImages();
  void LayOut(PlannedAlbum& album);
  PageTile TileOf(const PlannedPhoto& photo, int depth) const;
  void AddPages(const PlannedAlbum& album, const std::vector<Breadcrumb>& above);
  Status WriteText(const std::string& relative, std::string_view bytes, bool isPage);
  void RemoveStaleTemporariesOfRunsCutShort(const std::vector<std::string>& folders) const;
  bool ImagesAsTheLastRunLeftThem() const;
  std::string Up(int depth) const;

  const AlbumParams& params_;
  AlbumObserver& observer_;
  const std::atomic<bool>& stop_;
  const int64_t startedNs_ = NowNs();
  std::string outDir_;
  std::string imagesDir_;
  AlbumScan scan_;
  AlbumManifest old_;
  AlbumManifest next_;
  std::vector<PlannedPhoto> photos_;
  PlannedAlbum root_;
  AlbumResult result_;
  PhotoJobParams job_;
  std::optional<PhotoJobPlan> jobPlan_;
  std::vector<size_t> jobOrder_;  // the job's photo k is photos_[jobOrder_[k]]
  std::optional<Failure> runFailure_;
  bool imagesAsLeft_ = false;
  std::vector<std::pair<std::string, std::string>> pages_;  // path from the output, bytes
};

void Builder::PlanAlbum(const Album& album, PlannedAlbum& planned, const std::string& dir,
                        int depth) {
  planned.album = &album;
  planned.dir = dir;
  planned.depth = depth;
  planned.title = depth == 0 ? AlbumTitle(params_.title, album.name) : album.name;
  for (const AlbumPhoto& photo : album.photos) {
    planned.photos.push_back(photos_.size());
    PlannedPhoto& p = photos_.emplace_back();
    p.photo = &photo;
    const auto old = old_.photos.find(photo.relPath);
    if (old != old_.photos.end())
      p.old = &old->second;
  }
  std::set<std::string> taken;
  if (depth == 0)
    taken.insert(std::string(kAlbumImagesFolder));
  for (const Album& child : album.children) {
    PlannedAlbum& sub = planned.children.emplace_back();
    PlanAlbum(child, sub, JoinRelative(dir, Unique(SlugOf(child.name), taken)), depth + 1);
  }
}

void Builder::AssignSlugs() {
  // A photo keeps the name of its last run's images where it can, so that adding a photo
  // never renames another's.
  std::set<std::string> taken;
  for (PlannedPhoto& photo : photos_) {
    if (photo.old == nullptr)
      continue;
    const size_t before = taken.size();
    const std::string slug = Unique(photo.old->slug, taken);
    if (slug == photo.old->slug) {
      photo.slug = slug;
    } else if (taken.size() > before) {
      // Another photo holds that name now: this one takes a new one below.
      std::string folded = slug;
      for (char& c : folded)
        c = static_cast<char>(FoldAscii(c));
      taken.erase(folded);
    }
  }
  for (PlannedPhoto& photo : photos_) {
    if (photo.slug.empty())
      photo.slug = Unique(PhotoSlugOf(NameWithoutExtension(photo.photo->name)), taken);
  }
}

bool Builder::OutputExists(const std::string& relative) const {
  struct stat st {};
  return ::lstat(JoinPath(outDir_, relative).c_str(), &st) == 0;
}

Status Builder::CheckNothingInTheWay(const std::vector<std::string>& files) const {
  for (const std::string& file : files) {
    if (old_.files.count(file) == 0 && OutputExists(file)) {
      return Fail(JoinPath(outDir_, file) +
                  " is in the way: ORV did not make it, and never writes over a file it did not "
                  "make. Move it away or choose another output folder.");
    }
  }
  return Ok();
}

Status Builder::SaveManifest(const AlbumManifest& manifest) {
  const std::string path = JoinPath(outDir_, std::string(kAlbumManifestName));
  if (Status saved = SaveFileSafely(path, WriteAlbumManifest(manifest)); !saved)
    return Fail("Cannot write " + path + ": " + saved.reason());
  return Ok();
}

void Builder::MakeImages() {
  JobBridge bridge(photos_, jobOrder_, observer_, result_.failures);
  Result<PhotoJobResult> run = RunPhotoJob(job_, *jobPlan_, bridge, stop_);
  if (!run) {
    runFailure_ = std::move(run).failure();
    return;
  }
  const bool original = params_.images.original;
  for (size_t k = 0; k < jobOrder_.size(); ++k) {
    PlannedPhoto& photo = photos_[jobOrder_[k]];
    PhotoOutcome& outcome = run->photos[k];
    if (outcome.state == PhotoState::UpToDate && outcome.outputs.empty())
      outcome = jobPlan_->Known(job_, k);
    if ((outcome.state != PhotoState::Made && outcome.state != PhotoState::UpToDate &&
         !jobPlan_->photos[k].upToDate) ||
        outcome.outputs.size() != 4) {
      continue;
    }
    MadePhoto made = MadeOf(outcome, photo.slug);
    made.size = photo.photo->size;
    made.modifiedNs = photo.photo->modifiedNs;
    made.settingsKey = params_.images.Key();
    if (original) {
      made.originalName = OriginalName(photo.slug, photo.photo->name);
      const bool have = photo.old != nullptr && photo.old->originalName == made.originalName &&
                        outcome.state != PhotoState::Made &&
                        PathExists(JoinPath(imagesDir_, made.originalName));
      if (!have) {
        if (Status copied = CopyOriginal(JoinPath(params_.photosDir, photo.photo->relPath),
                                         imagesDir_, made.originalName);
            !copied) {
          result_.failures.push_back({photo.photo->relPath, copied.reason()});
          continue;
        }
      }
    }
    if (outcome.state == PhotoState::Made)
      ++result_.imagesMade;
    photo.made = std::move(made);
    photo.published = true;
  }
  result_.stopped = run->stopped;
  for (const std::string& removed : run->removed)
    result_.removed.push_back(std::string(kAlbumImagesFolder) + "/" + removed);
}

// The images of every photo, and its place among the files ORV made.
void AddImageFiles(const MadePhoto& made, std::map<std::string, MadeFile>& files) {
  const std::string folder(kAlbumImagesFolder);
  // All four are made, also where a small photo gives two alike.
  for (const std::string& name :
       {ThumbName(made.slug), Thumb2xName(made.slug), WebName(made.slug), WebLargeName(made.slug)})
    files[folder + "/" + name];
  if (!made.originalName.empty())
    files[folder + "/" + made.originalName];
}

std::string Builder::Up(int depth) const {
  std::string up;
  for (int i = 0; i < depth; ++i)
    up += "../";
  return up;
}

std::string ImageAddress(const std::string& up, const std::string& name) {
  std::string address = up + std::string(kAlbumImagesFolder) + "/";
  AppendAddressPart(address, name);
  return address;
}

// The address of an album folder's page from `up` (the way to the top album).
std::string AlbumAddress(const std::string& up, const std::string& dir, int page) {
  std::string address = up;
  size_t start = 0;
  while (start < dir.size()) {
    size_t slash = dir.find('/', start);
    if (slash == std::string::npos)
      slash = dir.size();
    AppendAddressPart(address, std::string_view(dir).substr(start, slash - start));
    address += '/';
    start = slash + 1;
  }
  return address + AlbumPageName(page);
}

PageTile Builder::TileOf(const PlannedPhoto& photo, int depth) const {
  const MadePhoto& made = photo.made;
  const std::string up = Up(depth);
  PageTile tile;
  tile.id = made.slug;
  tile.thumb = ImageAddress(up, ThumbName(made.slug));
  if (made.thumb2xHeight > 0) {
    tile.thumb2x = ImageAddress(up, Thumb2xName(made.slug));
    tile.thumb2xHeight = made.thumb2xHeight;
  }
  tile.thumbSize = made.thumb;
  tile.web = ImageAddress(up, WebName(made.slug));
  tile.webSize = made.web;
  tile.webLargeWidth = made.webLargeWidth;
  if (!made.originalName.empty())
    tile.original = ImageAddress(up, made.originalName);
  const bool top = photo.photo->relPath.find('/') == std::string::npos;
  const auto listed =
      top ? params_.listedCaptions.find(photo.photo->name) : params_.listedCaptions.end();
  tile.caption =
      PhotoCaption(listed != params_.listedCaptions.end() ? &listed->second : nullptr, made.facts);
  tile.alt = PhotoAlt(tile.caption, photo.photo->name);
  std::string info;
  if (params_.showDate)
    info = PhotoDate(made.facts, photo.photo->modifiedNs);
  if (params_.showCamera && !made.facts.camera.empty())
    info += (info.empty() ? "" : ", ") + made.facts.camera;
  tile.info = info;
  return tile;
}

void Builder::LayOut(PlannedAlbum& album) {
  std::vector<OrderedPhoto> keys;
  std::vector<size_t> published;
  for (const size_t i : album.photos) {
    const PlannedPhoto& photo = photos_[i];
    if (!photo.published)
      continue;
    published.push_back(i);
    keys.push_back(
        {photo.photo->name, PhotoDate(photo.made.facts, photo.photo->modifiedNs), keys.size()});
  }
  for (const size_t place : AlbumOrderOf(keys, params_.order, params_.descending))
    album.ordered.push_back(published[place]);
  album.published = album.ordered.size();
  for (PlannedAlbum& child : album.children) {
    LayOut(child);
    album.published += child.published;
  }
  for (const size_t i : album.ordered) {
    if (EqualsNoCase(NameWithoutExtension(photos_[i].photo->name), params_.coverName)) {
      album.cover = &photos_[i];
      break;
    }
  }
  if (album.cover == nullptr && !album.ordered.empty())
    album.cover = &photos_[album.ordered.front()];
  for (const PlannedAlbum& child : album.children) {
    if (album.cover == nullptr && child.cover != nullptr)
      album.cover = child.cover;
  }
}

void Builder::AddPages(const PlannedAlbum& album, const std::vector<Breadcrumb>& above) {
  if (album.published == 0)
    return;
  ++result_.albums;
  const std::string up = Up(album.depth);
  const size_t perPage = static_cast<size_t>(params_.pageSize);
  const size_t pageCount = std::max<size_t>(1, (album.ordered.size() + perPage - 1) / perPage);
  // The trail to this album, each from this album's pages.
  std::vector<Breadcrumb> crumbs;
  std::vector<Breadcrumb> trail = above;
  trail.push_back({album.title, album.dir});
  for (size_t i = 0; i + 1 < trail.size(); ++i)
    crumbs.push_back({trail[i].title, AlbumAddress(up, trail[i].href, 1)});
  crumbs.push_back({album.title, ""});

  AlbumPageContent page;
  page.language = params_.language;
  page.title = album.title;
  page.headerText = album.depth == 0 ? params_.headerText : "";
  page.background = params_.background;
  page.assets = up + std::string(kAlbumImagesFolder) + "/";
  page.crumbs = crumbs;
  if (root_.cover != nullptr) {
    page.favicon = ImageAddress(up, ThumbName(root_.cover->made.slug));
    const std::string& preview = album.cover != nullptr ? album.cover->made.slug : "";
    if (!preview.empty()) {
      page.previewImage = params_.siteUrl.empty()
                              ? ImageAddress(up, WebName(preview))
                              : ImageAddress(params_.siteUrl + "/", WebName(preview));
    }
  }
  for (size_t p = 0; p < pageCount; ++p)
    page.pageHrefs.push_back(AlbumPageName(static_cast<int>(p) + 1));
  for (size_t p = 0; p < pageCount; ++p) {
    page.pageNumber = static_cast<int>(p) + 1;
    page.albums.clear();
    if (p == 0) {
      for (const PlannedAlbum& child : album.children) {
        if (child.published == 0)
          continue;
        AlbumCard card;
        card.href =
            AlbumAddress("", child.dir.substr(album.dir.empty() ? 0 : album.dir.size() + 1), 1);
        card.title = child.title;
        card.photoCount = child.published;
        card.cover = TileOf(*child.cover, album.depth);
        page.albums.push_back(std::move(card));
      }
    }
    page.tiles.clear();
    const size_t first = p * perPage;
    const size_t last = std::min(album.ordered.size(), first + perPage);
    for (size_t k = first; k < last; ++k)
      page.tiles.push_back(TileOf(photos_[album.ordered[k]], album.depth));
    page.previousPhoto = p > 0 ? AlbumPageName(static_cast<int>(p)) + "#" +
                                     photos_[album.ordered[first - 1]].made.slug
                               : "";
    page.nextPhoto = last < album.ordered.size() ? AlbumPageName(static_cast<int>(p) + 2) + "#" +
                                                       photos_[album.ordered[last]].made.slug
                                                 : "";
    page.pageUrl = params_.siteUrl.empty()
                       ? ""
                       : AlbumAddress(params_.siteUrl + "/", album.dir, page.pageNumber);
    pages_.emplace_back(JoinRelative(album.dir, AlbumPageName(page.pageNumber)),
                        WriteAlbumPage(page));
  }
  for (const PlannedAlbum& child : album.children)
    AddPages(child, trail);
}

Status Builder::WriteText(const std::string& relative, std::string_view bytes, bool isPage) {
  MadeFile file{Checksum(bytes), bytes.size()};
  const auto old = old_.files.find(relative);
  const std::string path = JoinPath(outDir_, relative);
  struct stat st {};
  // The bytes are those written last time, and the file is still as written then: its size and
  // time (a list that kept no time goes by the size) say that nobody changed it since.
  if (old != old_.files.end() && old->second.checksum == file.checksum &&
      old->second.size == file.size && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<uint64_t>(st.st_size) == file.size &&
      (old->second.modifiedNs == 0 || NanosecondsOf(st.st_mtim) == old->second.modifiedNs)) {
    file.modifiedNs = NanosecondsOf(st.st_mtim);
    next_.files[relative] = file;
    return Ok();
  }
  if (Status saved = SaveFileSafely(path, bytes); !saved)
    return Fail("Cannot write " + path + ": " + saved.reason());
  if (::stat(path.c_str(), &st) == 0)
    file.modifiedNs = NanosecondsOf(st.st_mtim);
  next_.files[relative] = file;
  if (isPage)
    ++result_.pagesWritten;
  else
    ++result_.filesWritten;
  return Ok();
}

// Whether every photo is the one the last run made its images of, with the same settings and
// names, and the images folder has had no file added, removed or renamed since that run ended
// (the time of a folder changes with each): then each image the list names is there as made,
// and the photo job need not look at the photos again.
bool Builder::ImagesAsTheLastRunLeftThem() const {
  const auto recorded = old_.folderTimes.find(std::string(kAlbumImagesFolder));
  struct stat images {};
  if (recorded == old_.folderTimes.end() || photos_.size() != old_.photos.size() ||
      ::stat(imagesDir_.c_str(), &images) != 0 || !S_ISDIR(images.st_mode) ||
      NanosecondsOf(images.st_mtim) != recorded->second) {
    return false;
  }
  const std::string key = params_.images.Key();
  for (const PlannedPhoto& photo : photos_) {
    const MadePhoto* old = photo.old;
    if (old == nullptr || old->size != photo.photo->size ||
        old->modifiedNs != photo.photo->modifiedNs || old->settingsKey != key ||
        old->slug != photo.slug ||
        old->originalName !=
            (params_.images.original ? OriginalName(photo.slug, photo.photo->name) : "")) {
      return false;
    }
  }
  return true;
}

// A run killed while it replaced a file may have left that file's temporary in any folder the
// album writes in: those temporaries go (those of a run still at work stay, and nothing that is
// not a temporary of ORV's saves is touched).
void Builder::RemoveStaleTemporariesOfRunsCutShort(const std::vector<std::string>& folders) const {
  // A temporary made in the images folder changed its time: one left as the last run left it
  // holds none.
  std::set<std::string> dirs = {outDir_, imagesDir_};
  for (const std::string& made : folders)
    dirs.insert(JoinPath(outDir_, made));
  for (const std::string& made : old_.folders)
    dirs.insert(JoinPath(outDir_, made));
  if (imagesAsLeft_)
    dirs.erase(imagesDir_);
  for (const std::string& dir : dirs)
    (void)RemoveStaleTemporaries(dir, startedNs_);
}

Result<AlbumResult> Builder::Run() {
  if (Status checked = CheckAlbumParams(params_); !checked)
    return std::move(checked).failure();
  Result<AlbumScan> scanned = ScanAlbumTree(params_.photosDir);
  if (!scanned)
    return std::move(scanned).failure();
  scan_ = std::move(scanned).value();
  for (const std::string& warning : scan_.warnings)
    observer_.Warning(warning);

  const std::string manifestPath = JoinPath(outDir_, std::string(kAlbumManifestName));
  if (PathExists(manifestPath)) {
    const Result<std::string> bytes = ReadFilePrefix(manifestPath, kMaxAlbumManifestBytes + 1);
    if (!bytes)
      return Fail("Cannot read " + manifestPath + ": " + bytes.reason());
    Result<AlbumManifest> read = ReadAlbumManifest(*bytes);
    if (!read) {
      return Fail("Cannot read " + manifestPath + ", the list of the files ORV made there: " +
                  read.reason() + ". Remove the output folder to start afresh.");
    }
    old_ = std::move(read).value();
  }

  PlanAlbum(scan_.root, root_, "", 0);
  AssignSlugs();
  imagesAsLeft_ = ImagesAsTheLastRunLeftThem();
  if (imagesAsLeft_) {
    for (PlannedPhoto& photo : photos_) {
      photo.upToDate = true;
      photo.made = *photo.old;
      photo.published = true;
    }
  } else {
    job_.photosDir = params_.photosDir;
    job_.outputDir = imagesDir_;
    job_.jobs = params_.jobs;
    job_.removeUnrequested = true;
    jobOrder_ = LargestFirst(photos_);
    for (const size_t i : jobOrder_) {
      const PlannedPhoto& photo = photos_[i];
      job_.photos.push_back({photo.photo->relPath, OutputsOf(photo.slug, params_.images)});
    }
    Result<PhotoJobPlan> plan = PlanPhotoJob(job_);
    if (!plan)
      return std::move(plan).failure();
    jobPlan_ = std::move(plan).value();
    for (const Message& note : jobPlan_->notes)
      observer_.Warning(note.text);
    for (size_t k = 0; k < jobOrder_.size(); ++k)
      photos_[jobOrder_[k]].upToDate = jobPlan_->photos[k].upToDate;
  }

  // What this run may write, all checked before the first byte is: the images of the photos
  // to make, and the pages as though every photo is published.
  const std::string folder(kAlbumImagesFolder);
  std::vector<std::string> planned = {folder + "/album.css", folder + "/album.js"};
  std::vector<std::string> folders = {folder};
  for (const PlannedPhoto& photo : photos_) {
    if (photo.upToDate)
      continue;
    const std::string& slug = photo.slug;
    for (const std::string& name : {ThumbName(slug), Thumb2xName(slug), WebName(slug),
                                    WebLargeName(slug), OriginalName(slug, photo.photo->name)}) {
      planned.push_back(folder + "/" + name);
    }
  }
  std::vector<const PlannedAlbum*> albums = {&root_};
  for (size_t i = 0; i < albums.size(); ++i) {
    const PlannedAlbum& album = *albums[i];
    const size_t pages =
        std::max<size_t>(1, (album.photos.size() + static_cast<size_t>(params_.pageSize) - 1) /
                                static_cast<size_t>(params_.pageSize));
    for (size_t p = 1; p <= pages; ++p)
      planned.push_back(JoinRelative(album.dir, AlbumPageName(static_cast<int>(p))));
    if (!album.dir.empty())
      folders.push_back(album.dir);
    for (const PlannedAlbum& child : album.children)
      albums.push_back(&child);
  }
  if (Status clear = CheckNothingInTheWay(planned); !clear)
    return std::move(clear).failure();

  // Made folders and the files about to be made are on the list before they are made, so
  // that a run cut short leaves nothing the next run would take for the user's.
  std::vector<std::string> newFiles, newFolders;
  for (const std::string& path : planned) {
    if (old_.files.count(path) == 0)
      newFiles.push_back(path);
  }
  for (const std::string& made : folders) {
    if (old_.folders.count(made) == 0 && !IsDirectory(JoinPath(outDir_, made)))
      newFolders.push_back(made);
  }
  const auto interim = [&] {
    AlbumManifest list = old_;
    for (const std::string& path : newFiles)
      list.files.emplace(path, MadeFile{});
    list.folders.insert(newFolders.begin(), newFolders.end());
    return list;
  };
  if (Status made = MakeDirectories(outDir_, 0777); !made)
    return Fail("Cannot create the output folder " + outDir_ + ": " + made.reason());
  RemoveStaleTemporariesOfRunsCutShort(folders);
  if (!newFiles.empty() || !newFolders.empty()) {
    if (Status saved = SaveManifest(interim()); !saved)
      return std::move(saved).failure();
  }
  for (const std::string& made : folders) {
    if (Status created = MakeDirectories(JoinPath(outDir_, made), 0777); !created)
      return Fail("Cannot create the folder " + JoinPath(outDir_, made) + ": " + created.reason());
  }

  if (imagesAsLeft_)
    observer_.ImagesStarted(0);  // as the job says it when every image is up to date
  else
    MakeImages();
  if (runFailure_)
    return *runFailure_;

  next_.folders = old_.folders;
  next_.folders.insert(newFolders.begin(), newFolders.end());
  for (const std::string& made : folders)
    next_.folders.insert(made);
  for (const PlannedPhoto& photo : photos_) {
    if (!photo.published)
      continue;
    next_.photos[photo.photo->relPath] = photo.made;
    AddImageFiles(photo.made, next_.files);
    ++result_.published;
  }
  result_.failed = result_.failures.size();
  result_.firstPage = JoinPath(outDir_, "index.html");
  if (result_.stopped) {
    // Keep what was made on the list, and touch no page: the next run goes on from here.
    AlbumManifest kept = interim();
    kept.folderTimes.clear();
    for (const auto& [path, photo] : next_.photos)
      kept.photos[path] = photo;
    if (Status saved = SaveManifest(kept); !saved)
      return std::move(saved).failure();
    return result_;
  }

  LayOut(root_);
  AddPages(root_, {});
  if (Status written = WriteText(folder + "/album.css", AlbumStyleSheet(), false); !written)
    return std::move(written).failure();
  if (Status written = WriteText(folder + "/album.js", AlbumScript(), false); !written)
    return std::move(written).failure();
  for (const auto& [path, bytes] : pages_) {
    if (Status written = WriteText(path, bytes, true); !written) {
      // What was written is on the interim list; the next run finishes the job.
      return std::move(written).failure();
    }
  }

  // Only what the last run made and this one did not goes (both lists in order, side by side).
  auto made = next_.files.begin();
  for (const auto& [path, file] : old_.files) {
    while (made != next_.files.end() && made->first < path)
      ++made;
    if (made != next_.files.end() && made->first == path)
      continue;
    const std::string full = JoinPath(outDir_, path);
    struct stat st {};
    if (::lstat(full.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(full.c_str()) == 0)
      result_.removed.push_back(path);
  }
  std::set<std::string> usedFolders = {folder};
  for (const auto& [path, file] : next_.files) {
    for (size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
      usedFolders.insert(path.substr(0, slash));
    }
  }
  std::vector<std::string> goneFolders;
  for (const std::string& made : next_.folders) {
    if (usedFolders.count(made) == 0)
      goneFolders.push_back(made);
  }
  // The deepest first, so that a folder is empty when its turn comes.
  std::sort(goneFolders.begin(), goneFolders.end(), std::greater<>());
  for (const std::string& made : goneFolders) {
    next_.folders.erase(made);
    if (::rmdir(JoinPath(outDir_, made).c_str()) == 0)
      result_.removed.push_back(made + "/");
  }
  // The images folder as this run leaves it: the next run takes the images the list names
  // there as they are while it stays so.
  struct stat images {};
  if (::stat(imagesDir_.c_str(), &images) == 0)
    next_.folderTimes[folder] = NanosecondsOf(images.st_mtim);
  if (next_ != old_) {
    if (Status saved = SaveManifest(next_); !saved)
      return std::move(saved).failure();
  }
  return result_;
}

}  // namespace

Result<AlbumParams> AlbumParamsFromSettings(const GallerySettings& settings, Messages& messages,
                                            Desktop& desktop) {
  const AddedSettings& album = settings.added;
  AlbumParams params;
  params.photosDir = album.photosDir;
  params.outDir = settings.paths.outputDir;
  params.title = settings.pageSetup.pageTitle;
  const std::optional<AlbumOrder> order = ParseAlbumOrder(album.albumOrder);
  if (!order)
    return Fail("albumOrder must be listing, name or date, not \"" + album.albumOrder + "\".");
  params.order = *order;
  params.descending = album.albumDescending;
  Result<int> thumbHeight = CountSetting("albumThumbHeight", album.albumThumbHeight, 40, 1000);
  Result<int> webSize = CountSetting("albumWebSize", album.albumWebSize, 100, 10000);
  Result<int> webLarge = CountSetting("albumWebSizeLarge", album.albumWebSizeLarge, 100, 10000);
  Result<int> quality = CountSetting("albumQuality", album.albumQuality, 1, 100);
  Result<int> thumbQuality = CountSetting("albumThumbQuality", album.albumThumbQuality, 1, 100);
  Result<int> pageSize = CountSetting("albumPageSize", album.albumPageSize, 1, 100000);
  for (const Result<int>* value :
       {&thumbHeight, &webSize, &webLarge, &quality, &thumbQuality, &pageSize}) {
    if (!*value)
      return value->failure();
  }
  if (*webLarge < *webSize) {
    return Fail("albumWebSizeLarge (" + album.albumWebSizeLarge +
                ") must be at least albumWebSize (" + album.albumWebSize + ").");
  }
  params.images.thumbHeight = *thumbHeight;
  params.images.webSize = *webSize;
  params.images.webSizeLarge = *webLarge;
  params.images.quality = *quality;
  params.images.thumbQuality = *thumbQuality;
  params.images.original = album.albumLinkOriginal;
  params.pageSize = *pageSize;
  params.coverName = album.albumCoverName;
  params.showDate = album.albumShowDate;
  params.showCamera = album.albumShowCamera;
  params.language = album.albumLanguage.empty() ? std::string("en") : album.albumLanguage;
  params.siteUrl = album.albumSiteUrl;
  RemoveOneTrailing(params.siteUrl, '/');
  params.headerText = settings.pageSetup.headerText;
  params.background = settings.pageSetup.pageBgColour.text();
  if (settings.paths.useThumbsFile && !settings.paths.thumbsFile.empty()) {
    std::string directory;
    ImageEntries entries;
    if (!ReadThumbnailsFile(messages, desktop, settings.paths.thumbsFile, directory, entries))
      return Fail("Cannot take the captions from the thumbnails file " + settings.paths.thumbsFile +
                  ".");
    params.listedCaptions = CaptionsByPhotoName(entries, settings.paths.thumbPrefix.size());
  }
  return params;
}

Status CheckAlbumParams(const AlbumParams& params) {
  if (params.photosDir.empty())
    return Fail("Choose the folder that holds the photos.");
  if (params.outDir.empty())
    return Fail("Choose the output folder for the album.");
  if (!IsDirectory(params.photosDir))
    return Fail("The photos folder " + params.photosDir + " is not a folder that can be read.");
  if (params.pageSize < 1)
    return Fail("An album page must hold at least one photo.");
  const std::string photos = Resolved(params.photosDir);
  const std::string out = Resolved(params.outDir);
  if (Within(out, photos)) {
    return Fail("The output folder " + params.outDir + " is inside the photos folder " +
                params.photosDir +
                ": the album would take its own images for photos. Choose an "
                "output folder outside it.");
  }
  if (Within(photos, JoinPath(out, std::string(kAlbumImagesFolder)))) {
    return Fail("The photos folder " + params.photosDir + " is inside the images folder of " +
                params.outDir +
                ", which the album fills with its own files. Choose another "
                "output folder.");
  }
  return Ok();
}

Result<AlbumResult> BuildAlbum(const AlbumParams& params, AlbumObserver& observer,
                               const std::atomic<bool>& stop) {
  Builder builder(params, observer, stop);
  return builder.Run();
}

std::string AlbumSummary(const AlbumResult& result) {
  return std::to_string(result.published) + " photos published, " + std::to_string(result.failed) +
         " failed.";
}

}  // namespace orv
