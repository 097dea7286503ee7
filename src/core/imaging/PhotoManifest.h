// The manifest a photo job keeps in its output folder: for every photo, the size and time of
// the file it was made from, its facts and the outputs made from it. A rerun judges from it
// what is up to date and knows each photo's facts without opening a photo that did not change,
// and a later run removes exactly the outputs it made for a photo that is gone.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/imaging/PhotoFacts.h"
#include "core/imaging/PhotoFormats.h"
#include "core/platform/Result.h"

namespace orv {

// The manifest's file in the output folder.
inline constexpr std::string_view kManifestName = ".orv-photos";

struct ManifestOutput {
  std::string name;  // relative to the output folder
  ImageSize box;
  int quality = 0;
  OutputFormat format = OutputFormat::Jpeg;
  ImageSize size;  // of the image made
  friend bool operator==(const ManifestOutput&, const ManifestOutput&) = default;
};

struct ManifestPhoto {
  std::string name;  // relative to the photos folder
  uint64_t fileSize = 0;
  int64_t modifiedNs = 0;  // the photo's modification time, in nanoseconds
  bool factsKnown = false;
  PhotoFacts facts;
  std::vector<ManifestOutput> outputs;
  friend bool operator==(const ManifestPhoto&, const ManifestPhoto&) = default;
};

// A folder of outputs (below the output folder) and its modification time when the manifest
// was saved: while the time stands, no output in it was removed, and it need not be listed.
struct ManifestFolder {
  std::string name;
  int64_t modifiedNs = 0;
  friend bool operator==(const ManifestFolder&, const ManifestFolder&) = default;
};

struct PhotoManifest {
  std::vector<ManifestPhoto> photos;
  std::vector<ManifestFolder> folders;
  // Not stored: when the manifest file took its name (its change time, as LoadManifest finds
  // it; 0 when not known). While the output folder's modification time is still this, no name
  // in the folder was added or removed since the manifest was saved there.
  int64_t savedNs = 0;
};

// Limits a manifest must keep; one beyond them is damaged.
inline constexpr size_t kMostManifestBytes = size_t{1} << 30;
inline constexpr size_t kMostManifestName = 4096;
inline constexpr size_t kMostOutputsPerPhoto = 64;

// The manifest as a rerun reads it: each record viewed where it stands in the file's bytes, with
// no allocation per photo; a photo's facts, and the whole record, are read from it only when
// asked for.
struct ManifestOutputView {
  std::string_view name;
  ImageSize box;
  int quality = 0;
  OutputFormat format = OutputFormat::Jpeg;
  ImageSize size;
};

struct ManifestPhotoView {
  std::string_view name;
  uint64_t fileSize = 0;
  int64_t modifiedNs = 0;
  bool factsKnown = false;
  uint32_t firstOutput = 0;  // its outputs in ManifestIndex::outputs
  uint32_t outputCount = 0;
  size_t factsAt = 0;  // where its facts stand in the bytes
};

class ManifestIndex {
 public:
  std::vector<ManifestPhotoView> photos;
  std::vector<ManifestOutputView> outputs;
  std::vector<ManifestFolder> folders;
  int64_t savedNs = 0;  // as PhotoManifest::savedNs

  std::span<const ManifestOutputView> OutputsOf(const ManifestPhotoView& photo) const {
    return std::span<const ManifestOutputView>(outputs).subspan(photo.firstOutput,
                                                                photo.outputCount);
  }
  PhotoFacts FactsOf(const ManifestPhotoView& photo) const;
  ManifestPhoto Record(const ManifestPhotoView& photo) const;

  // The index of `bytes` (whose views it keeps), or why they cannot be used, as ParseManifest.
  static Result<ManifestIndex> Of(std::string bytes);

 private:
  std::unique_ptr<const std::string> bytes_;  // never moves, so the views hold
};

std::string SerializeManifest(const PhotoManifest& manifest);
// The manifest in `bytes`, or why it cannot be used (damaged, or of another version).
Result<PhotoManifest> ParseManifest(std::string_view bytes);

// The manifest of the output folder `dir`: nullopt when there is none yet; a failure when it
// cannot be read or cannot be used.
Result<std::optional<PhotoManifest>> LoadManifest(const std::string& dir);
Result<std::optional<ManifestIndex>> LoadManifestIndex(const std::string& dir);
// Writes it safely (the old manifest stays until the new one is complete).
Status SaveManifest(const std::string& dir, const PhotoManifest& manifest);

}  // namespace orv
