/*
 * Runs whole photo jobs in a temporary directory, with real photos and the real codec, and checks
 * the results and the files they leave. A test adds photos and their wanted outputs to params; Run
 * then plans and runs the job from params as they stand, so files or params changed between two
 * runs show in the second. The outputs and the manifest left on disk are what a later run builds
 * on. The codec's count of opened photos tells a photo that was decoded from one found up to date.
 */
#include "core/imaging/PhotoJob.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "core/imaging/PhotoCodec.h"
#include "core/imaging/PhotoManifest.h"
#include "support/ExifBuilder.h"
#include "support/PhotoFixtures.h"
#include "support/TempDir.h"

namespace orv {
namespace {

// The real codec, counting the photos it opens.
class CountingCodec : public PhotoCodec {
 public:
  void Start(int threads) override { ImagingCodec().Start(threads); }
  void EndThread() override { ImagingCodec().EndThread(); }
  bool CanLoad(PhotoFormatId id) override { return ImagingCodec().CanLoad(id); }
  bool CanSave(OutputFormat id) override { return ImagingCodec().CanSave(id); }
  Result<DecodedPhoto> Make(const std::string& path, std::span<const CodecOutput> outputs,
                            const DecodeLimits& limits) override {
    // Counted before the call, so a photo that fails to decode counts as opened too.
    ++opened;
    return ImagingCodec().Make(path, outputs, limits);
  }
  // Atomic because a job with more than one thread may be making several photos at once.
  std::atomic<int> opened{0};
};

// Raises the caller's stop flag from inside the run, as soon as a photo is done. It keeps a
// reference, so the flag must outlive the observer.
class StopAfterFirst : public PhotoJobObserver {
 public:
  explicit StopAfterFirst(std::atomic<bool>& stop) : stop_(stop) {}
  void PhotoDone(const PhotoJobProgress&, size_t, const PhotoOutcome&) override { stop_ = true; }

 private:
  std::atomic<bool>& stop_;
};

// Four outputs in three formats. Tests count on there being four for each photo and reach some by
// index, such as 0 for the small thumbnail and 2 for the large WebP, so keep the number and the
// order.
std::vector<OutputRequest> AlbumSet(const std::string& base) {
  return {{"thumbs/" + base + ".jpg", {120, 120}, 85, OutputFormat::Jpeg},
          {"thumbs/" + base + "@2x.jpg", {240, 240}, 85, OutputFormat::Jpeg},
          {"web/" + base + "-1280.webp", {1280, 1280}, 80, OutputFormat::Webp},
          {"web/" + base + "-640.avif", {640, 640}, 60, OutputFormat::Avif}};
}

class PhotoJobTest : public ::testing::Test {
 protected:
  PhotoJobTest() {
    params.photosDir = dir.MakeDir("photos");
    params.outputDir = dir / "site";
    params.jobs = 2;
  }

  // Plans anew on each call, so changes to params or to the files take effect. The count is reset
  // first: codec.opened speaks of the last run only.
  PhotoJobResult Run(PhotoJobObserver& observer, const std::atomic<bool>& stop) {
    codec.opened = 0;
    Result<PhotoJobPlan> plan = PlanPhotoJob(params);
    EXPECT_TRUE(plan) << plan.reason();
    // ASSERT returns without a value and cannot be used in a function that returns one, so a
    // failed plan is reported above and ends here with an empty result.
    if (!plan)
      return {};
    Result<PhotoJobResult> result = RunPhotoJob(params, *plan, observer, stop, codec);
    EXPECT_TRUE(result) << result.reason();
    return result ? std::move(*result) : PhotoJobResult{};
  }
  PhotoJobResult Run() {
    PhotoJobObserver quiet;
    const std::atomic<bool> never{false};
    return Run(quiet, never);
  }
  // Writes the photo and asks for the four outputs of its base name: "a.jpg" gives "thumbs/a.jpg"
  // and so on. Base names within a test must differ, or two photos would ask for the same files.
  void AddPhoto(const std::string& name, test::PhotoRecipe recipe = {},
                const test::PhotoBlocks& blocks = {}) {
    test::WritePhoto(dir / ("photos/" + name), recipe, blocks);
    params.photos.push_back({name, AlbumSet(name.substr(0, name.rfind('.')))});
  }
  // Reads the size from the file on disk, not from the job's result. A missing or unreadable file
  // gives a default size, which then shows up as a failed comparison.
  ImageSize SizeOf(const std::string& output) const {
    return ReadHeaderSize(params.outputDir + "/" + output).value_or(ImageSize{});
  }

  test::TempDir dir;
  PhotoJobParams params;
  CountingCodec codec;
};

TEST_F(PhotoJobTest, EveryOutputFromOneDecodeWithTheFacts) {
  test::ExifBuilder exif;
  exif.Text(false, 0x010F, "Maker").Text(true, 0x9003, "2024:05:01 14:03:22");
  exif.RationalValue(true, 0x829A, 1, 60).Short(true, 0x8827, 200);
  // Stored 2000 x 1500, turned a quarter by its orientation.
  AddPhoto("turned.jpg", {2000, 1500, test::kRed, test::kBlue, 6}, {exif.Build(), ""});
  AddPhoto("small.png", {300, 200});

  const PhotoJobResult result = Run();
  EXPECT_EQ(result.made, 2u);
  EXPECT_EQ(result.failed, 0u);
  // One decode for each photo, though each has four outputs.
  EXPECT_EQ(codec.opened, 2);
  const PhotoOutcome& turned = result.photos[0];
  ASSERT_EQ(turned.state, PhotoState::Made) << turned.status.reason();
  ASSERT_TRUE(turned.factsKnown);
  // The facts give the size as seen, after the turn, not the 2000 x 1500 stored.
  EXPECT_EQ(turned.facts.size, (ImageSize{1500, 2000}));
  EXPECT_EQ(turned.facts.make, "Maker");
  EXPECT_EQ(turned.facts.dateTaken, "2024-05-01T14:03:22");
  EXPECT_EQ(turned.facts.exposureTime, (Rational{1, 60}));
  EXPECT_EQ(turned.facts.iso, 200u);
  // The upright 1500 x 2000 is fitted into each box by its longer side: for 120 the scale is 120 /
  // 2000, which makes the width 90, and for 1280 it makes 960.
  const std::vector<OutputMade> expected = {{"thumbs/turned.jpg", {90, 120}},
                                            {"thumbs/turned@2x.jpg", {180, 240}},
                                            {"web/turned-1280.webp", {960, 1280}},
                                            {"web/turned-640.avif", {480, 640}}};
  EXPECT_EQ(turned.outputs, expected);
  for (const OutputMade& made : expected)
    EXPECT_EQ(SizeOf(made.name), made.size) << made.name;
  // Upright: the red quarter, top left as stored, is top right once turned.
  EXPECT_TRUE(
      test::Near(test::PixelAt(params.outputDir + "/thumbs/turned.jpg", 85, 5), test::kRed));
  // The photo carried an EXIF block, and the output must not.
  EXPECT_FALSE(test::Decode(params.outputDir + "/web/turned-1280.webp").hasMetadata);

  // Never enlarged.
  EXPECT_EQ(result.photos[1].outputs[2], (OutputMade{"web/small-1280.webp", {300, 200}}));
  EXPECT_EQ(result.photos[1].facts.size, (ImageSize{300, 200}));
}

TEST_F(PhotoJobTest, ARerunOpensOnlyWhatChangedAndKnowsEveryFact) {
  test::ExifBuilder exif;
  exif.Text(false, 0x010E, "Quay");
  AddPhoto("a.jpg", {400, 300}, {exif.Build(), ""});
  AddPhoto("b.jpg", {400, 300});
  AddPhoto("c.jpg", {400, 300});
  EXPECT_EQ(Run().made, 3u);

  // Nothing has changed, so no photo is opened, and yet the caption read in the first run is
  // known.
  PhotoJobResult again = Run();
  EXPECT_EQ(again.made, 0u);
  EXPECT_EQ(again.upToDate, 3u);
  EXPECT_EQ(codec.opened, 0);
  EXPECT_TRUE(again.photos[0].factsKnown);
  EXPECT_EQ(again.photos[0].facts.caption, "Quay");
  EXPECT_EQ(again.photos[0].outputs[0], (OutputMade{"thumbs/a.jpg", {120, 90}}));

  // A photo changed, an output removed, another output asked for at another size.
  std::filesystem::last_write_time(
      dir / "photos/a.jpg",
      std::filesystem::last_write_time(dir / "photos/a.jpg") - std::chrono::seconds(5));
  std::filesystem::remove(params.outputDir + "/web/b-1280.webp");
  params.photos[2].outputs[0].box = {100, 100};
  // The time of a.jpg was moved back, so its outputs are still newer than it. It is made again
  // because its time is not the one recorded, which a plain "newer than" check would miss.
  again = Run();
  EXPECT_EQ(again.made, 3u);
  EXPECT_EQ(codec.opened, 3);
  // 400 x 300 in the new box of 100 gives 100 x 75.
  EXPECT_EQ(SizeOf("thumbs/c.jpg"), (ImageSize{100, 75}));

  // Without a manifest, outputs newer than their photo and of the right size still stand.
  std::filesystem::remove(params.outputDir + "/" + std::string(kManifestName));
  again = Run();
  EXPECT_EQ(again.upToDate, 3u);
  EXPECT_EQ(again.made, 0u);
  // Their facts are read from the photos, without a decode.
  EXPECT_EQ(again.photos[0].facts.caption, "Quay");
}

TEST_F(PhotoJobTest, ADamagedManifestIsRebuiltWithANote) {
  AddPhoto("a.jpg");
  EXPECT_EQ(Run().made, 1u);
  const std::string manifest = params.outputDir + "/" + std::string(kManifestName);
  std::string bytes = test::TempDir::Read(manifest);
  // One flipped bit leaves the length as it was, so the damage can only be seen in the contents.
  bytes[bytes.size() / 2] ^= 1;
  dir.Write("site/" + std::string(kManifestName), bytes);
  PhotoJobResult again = Run();
  ASSERT_EQ(again.notes.size(), 1u);
  EXPECT_EQ(again.notes[0].kind, MessageKind::Warning);
  EXPECT_NE(again.notes[0].text.find("damaged"), std::string::npos) << again.notes[0].text;
  // The damage costs a warning but no new outputs: the files themselves show that they are still
  // good.
  EXPECT_EQ(again.upToDate, 1u);
  // The run before wrote a sound manifest, so the note does not come back.
  again = Run();
  EXPECT_TRUE(again.notes.empty());
  EXPECT_EQ(codec.opened, 0);
}

TEST_F(PhotoJobTest, RemovesExactlyTheOutputsItMadeForAPhotoThatIsGone) {
  AddPhoto("a.jpg");
  AddPhoto("b.jpg");
  EXPECT_EQ(Run().made, 2u);
  // It lies among the job's own outputs but was not made by the job, so it has to survive the
  // removal.
  dir.Write("site/thumbs/mine.jpg", "the user's own file");
  // Only the request goes; the photo's file stays in the photos directory. Its four outputs are
  // the ones to be removed.
  params.photos.pop_back();
  params.removeUnrequested = true;
  const PhotoJobResult result = Run();
  EXPECT_EQ(result.removed.size(), 4u);
  for (const OutputRequest& output : AlbumSet("b"))
    EXPECT_FALSE(std::filesystem::exists(params.outputDir + "/" + output.name)) << output.name;
  EXPECT_TRUE(std::filesystem::exists(params.outputDir + "/thumbs/mine.jpg"));
  EXPECT_TRUE(std::filesystem::exists(params.outputDir + "/thumbs/a.jpg"));
  // Recorded as gone: the next run has nothing to remove.
  EXPECT_TRUE(Run().removed.empty());
}

TEST_F(PhotoJobTest, FailuresAreReportedPerPhotoAndTheRunGoesOn) {
  AddPhoto("good.jpg");
  // The name says PNG and the contents do not, so this one fails on its bytes; the next fails
  // because there is no file. Both are added by hand, as AddPhoto would write a real photo.
  dir.Write("photos/text.png", "not a picture at all");
  params.photos.push_back({"text.png", AlbumSet("text")});
  params.photos.push_back({"missing.jpg", AlbumSet("missing")});
  const PhotoJobResult result = Run();
  EXPECT_EQ(result.made, 1u);
  EXPECT_EQ(result.failed, 2u);
  // Results stand in the order of params.photos, so 1 and 2 are the two bad ones.
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(result.photos[i].state, PhotoState::Failed);
    EXPECT_NE(result.photos[i].status.reason(), "");
  }
  EXPECT_FALSE(std::filesystem::exists(params.outputDir + "/thumbs/text.jpg"));
}

// Where the installed libraries lack a format's loader, each such photo is reported with that
// reason, and never handed to the codec.
TEST_F(PhotoJobTest, APhotoOfAFormatTheLibrariesCannotReadIsReported) {
  // Takes one loader away from the real codec, which tests the case on a machine that has them
  // all.
  class WithoutHeif final : public CountingCodec {
   public:
    bool CanLoad(PhotoFormatId id) override {
      return id != PhotoFormatId::Heic && CountingCodec::CanLoad(id);
    }
  } withoutHeif;
  AddPhoto("a.heic");
  AddPhoto("b.jpg");
  Result<PhotoJobPlan> plan = PlanPhotoJob(params);
  ASSERT_TRUE(plan) << plan.reason();
  PhotoJobObserver quiet;
  const std::atomic<bool> never{false};
  // Called directly because Run uses the fixture's own codec.
  const Result<PhotoJobResult> result = RunPhotoJob(params, *plan, quiet, never, withoutHeif);
  ASSERT_TRUE(result) << result.reason();
  EXPECT_EQ(result->made, 1u);
  ASSERT_EQ(result->photos[0].state, PhotoState::Failed);
  EXPECT_EQ(result->photos[0].status.reason(),
            "HEIC photos cannot be read: the installed libvips has no HEIC loader");
  // Only b.jpg was opened; the HEIC photo was turned away before Make.
  EXPECT_EQ(withoutHeif.opened, 1);
}

TEST_F(PhotoJobTest, StopEndsAfterThePhotosInWorkWithNoPartFileLeft) {
  for (int i = 0; i < 6; ++i)
    AddPhoto("p" + std::to_string(i) + ".jpg");
  // With one thread there is little in work when the flag goes up, so most of the photos are still
  // to come.
  params.jobs = 1;
  std::atomic<bool> stop{false};
  StopAfterFirst observer(stop);
  const PhotoJobResult result = Run(observer, stop);
  EXPECT_TRUE(result.stopped);
  // Not an exact number, as photos already in work may still be finished.
  EXPECT_LT(result.made, 6u);
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(params.outputDir)) {
    if (entry.is_regular_file() && entry.path().filename() != kManifestName) {
      ++files;
      // A leading dot marks a part file. The manifest is left out by name above.
      EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }
  }
  // A photo counted as made has all four outputs, and one that was not made has left none.
  EXPECT_EQ(files, result.made * 4);
  // What was made is recorded: a rerun makes only the rest.
  params.jobs = 2;
  EXPECT_EQ(Run().upToDate, result.made);
}

TEST_F(PhotoJobTest, ChecksTheParameters) {
  AddPhoto("a.jpg");
  // Each change is made to a fresh copy of the good params, so the cases do not add up.
  const auto refused = [this](auto change) {
    PhotoJobParams p = params;
    change(p);
    return !CheckPhotoJobParams(p).ok();
  };
  // The unchanged params pass, so each refusal below is due to its one change.
  EXPECT_FALSE(refused([](PhotoJobParams&) {}));
  EXPECT_TRUE(refused([](PhotoJobParams& p) { p.outputDir.clear(); }));
  EXPECT_TRUE(refused([](PhotoJobParams& p) { p.photos[0].name = "../a.jpg"; }));
  EXPECT_TRUE(refused([](PhotoJobParams& p) { p.photos[0].outputs[0].name = "/etc/a.jpg"; }));
  // Goes into x, back out and then one level above the output directory, so looking at the start
  // of the name is not enough.
  EXPECT_TRUE(refused([](PhotoJobParams& p) { p.photos[0].outputs[0].name = "x/../../a.jpg"; }));
  // The second output now has the first one's name, and two outputs cannot share a file.
  EXPECT_TRUE(refused([](PhotoJobParams& p) { p.photos[0].outputs[1].name = "thumbs/a.jpg"; }));
  EXPECT_TRUE(refused([](PhotoJobParams& p) { p.photos[0].outputs[0].name = ".orv-photos"; }));
  EXPECT_TRUE(refused([](PhotoJobParams& p) { p.photos[0].outputs[0].box.width = 0; }));
  EXPECT_TRUE(refused([](PhotoJobParams& p) { p.photos[0].outputs[0].quality = 101; }));
}

}  // namespace
}  // namespace orv
