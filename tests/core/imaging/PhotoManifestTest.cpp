/*
 * Checks that a photo manifest survives being saved and loaded, and that bytes which are not a
 * whole manifest of the current version are refused with a fitting reason. One sample manifest
 * feeds both tests: the first takes it through a folder on disk, the second serializes it and
 * spoils the bytes in memory.
 */
#include "core/imaging/PhotoManifest.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TempDir.h"

namespace orv {
namespace {

PhotoManifest Sample() {
  PhotoManifest manifest;
  ManifestPhoto photo;
  // The tab and the quotes here, and the line break in the caption, would break a text format that
  // did not escape them.
  photo.name = "2024/harbour\tat \"dawn\".jpg";
  photo.fileSize = 4'000'000'123;
  photo.modifiedNs = 1'700'000'000'123'456'789;
  photo.factsKnown = true;
  photo.facts.size = {4000, 3000};
  photo.facts.dateTaken = "2024-05-01T14:03:22";
  photo.facts.timeOffset = "+02:00";
  photo.facts.caption = "Harbour\nat dawn \xE2\x98\xBA";
  photo.facts.make = "Maker";
  photo.facts.exposureTime = {1, 250};
  photo.facts.iso = 400;
  photo.outputs.push_back({"thumbs/a.jpg", {120, 120}, 85, OutputFormat::Jpeg, {120, 90}});
  photo.outputs.push_back({"web/a.webp", {1280, 1280}, 75, OutputFormat::Webp, {1280, 960}});
  manifest.photos.push_back(photo);
  // The second photo has no known facts and no outputs, so empty parts are covered too.
  photo.name = "b.png";
  photo.factsKnown = false;
  photo.facts = {};
  photo.outputs.clear();
  manifest.photos.push_back(photo);
  manifest.folders.push_back({"thumbs", 1'700'000'000'987'654'321});
  return manifest;
}

TEST(PhotoManifestTest, SavesAndLoadsEveryField) {
  test::TempDir dir;
  const PhotoManifest manifest = Sample();
  // A folder without a manifest is a success holding nothing, not an error.
  EXPECT_FALSE(LoadManifest(dir.path()).value().has_value());
  ASSERT_TRUE(SaveManifest(dir.path(), manifest));
  const Result<std::optional<PhotoManifest>> loaded = LoadManifest(dir.path());
  ASSERT_TRUE(loaded) << loaded.reason();
  ASSERT_TRUE(loaded->has_value());
  EXPECT_EQ((*loaded)->photos, manifest.photos);
  EXPECT_EQ((*loaded)->folders, manifest.folders);
}

TEST(PhotoManifestTest, ADamagedManifestOrOneOfAnotherVersionIsRefused) {
  const std::string bytes = SerializeManifest(Sample());
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  };
  std::string flipped = bytes;
  // Flipping one bit guarantees a changed byte, whatever stood there.
  flipped[bytes.size() / 2] ^= 0x20;
  std::string otherVersion = bytes;
  // Only this one byte differs, and the reason must name the version.
  otherVersion[6] = '9';
  const Case cases[] = {
      {"a byte changed", flipped, "damaged"},
      {"cut short", bytes.substr(0, bytes.size() - 9), "damaged"},
      {"another version", otherVersion, "another version"},
      {"another file", "#Thumbnails file for ORV\r\n", "not a photo manifest"},
      {"empty", "", "not a photo manifest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result<PhotoManifest> parsed = ParseManifest(c.bytes);
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.reason().find(c.says), std::string::npos) << parsed.reason();
  }
}

}  // namespace
}  // namespace orv
