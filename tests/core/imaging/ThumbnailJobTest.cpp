/*
 * Runs whole thumbnail jobs on photos written into a temporary folder and checks what lands on
 * disk, what is counted and what is reported. Each run has two steps: PlanThumbnails looks at the
 * folders and parameters, then RunThumbnails carries that plan out with an imaging module, an
 * observer and a stop flag. The fixture holds the parameters, which tests change between runs, so
 * later runs in a test meet the thumbnails and the manifest that earlier ones left. A few tests
 * without the fixture check the summary text and the reading of sizes from headers.
 */
#include "core/imaging/ThumbnailJob.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/imaging/ImageHeader.h"
#include "core/imaging/PhotoFormats.h"
#include "core/imaging/PhotoManifest.h"
#include "support/PhotoFixtures.h"
#include "support/TempDir.h"

namespace orv {
namespace {

using test::Decode;
using test::PhotoRecipe;
using test::PixelAt;
using test::WritePhoto;

// Notes what a run reports, and can raise a stop flag as soon as the first photo is done. It takes
// no lock, so it counts on the reports coming one at a time, also with several jobs.
class Recorder : public ThumbnailObserver {
 public:
  explicit Recorder(std::atomic<bool>* stop = nullptr) : stop_(stop) {}
  void RunStarted(const ThumbnailPlan& plan) override { started = plan.toMake; }
  // A null failure means that the thumbnail was made, so each report lands in exactly one of the
  // two lists.
  void PhotoDone(const ThumbnailProgress& progress, const ThumbnailFailure* failure) override {
    last = progress;
    EXPECT_NE(progress.photo, nullptr);
    if (failure != nullptr)
      failed.push_back(failure->photoName);
    else if (progress.photo != nullptr)
      made.push_back(progress.thumbPath);
    if (stop_ != nullptr)
      *stop_ = true;
  }
  void RunEnded(const ThumbnailResult&) override { ended = true; }

  size_t started = 0;
  ThumbnailProgress last;
  std::vector<std::string> failed;
  std::vector<std::string> made;  // the thumbnails, as each was reported done
  bool ended = false;

 private:
  // Borrowed and may be null. The flag has to outlive the recorder.
  std::atomic<bool>* stop_;
};

// The names in `dir` but the manifest a thumbnails run keeps there.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // Left out so that tests can compare the list with the thumbnails alone. Hidden files and
    // folders are kept in, which is how leftover temporaries show up.
    if (entry.path().filename() != kManifestName)
      names.push_back(entry.path().filename().string());
  }
  // A directory is listed in no particular order, so the names are sorted to be comparable.
  std::sort(names.begin(), names.end());
  return names;
}

// Gives each test its own temporary folder and ready parameters. The photos folder exists from the
// start, while the thumbnails folder is only named, so a run has to create it.
class ThumbnailJobTest : public ::testing::Test {
 protected:
  ThumbnailJobTest() {
    params.photosDir = dir.MakeDir("photos");
    params.thumbDir = dir / "thumbs";
    params.prefix = "tn_";
    params.jobs = 2;
  }

  // Plans afresh on each call, so changes to the files or to params since the last run are seen.
  // If planning fails, the test is marked failed and an empty result comes back, whose counts are
  // all 0.
  ThumbnailResult Run(ThumbnailObserver& observer, const std::atomic<bool>& stop) {
    const Result<ThumbnailPlan> plan = PlanThumbnails(params);
    EXPECT_TRUE(plan) << plan.reason();
    return plan ? RunThumbnails(params, *plan, imaging, observer, stop) : ThumbnailResult{};
  }
  // For tests that look only at the result: the reports go to a throwaway recorder and the run is
  // not stopped.
  ThumbnailResult Run() {
    Recorder observer;
    const std::atomic<bool> never{false};
    return Run(observer, never);
  }
  std::string Photo(const std::string& name) const { return params.photosDir + "/" + name; }
  // Follows thumbDir but has the prefix tn_ built in, and keeps the photo's extension. It does not
  // fit photos whose thumbnail becomes a JPEG under another extension, such as TIFF.
  std::string Thumb(const std::string& name) const { return params.thumbDir + "/tn_" + name; }
  // A thumbnail that is missing or unreadable gives 0 × 0, so a comparison with a real size fails
  // without a crash.
  ImageSize ThumbSize(const std::string& name) const {
    return ReadImageSize(Thumb(name)).value_or(ImageSize{});
  }

  test::TempDir dir;
  ThumbnailParams params;
  ImagingModule imaging = ImagingModule::ForThisProgram();
};

TEST(ThumbnailSummary, CountsInTheFormOfTheirNumber) {
  struct Case {
    size_t made, upToDate, failed;
    const char* text;
  };
  // The singular is for exactly 1, so 0 takes the plural as 12 does.
  const Case cases[] = {
      {1, 0, 0, "1 thumbnail made, 0 up to date, 0 failed."},
      {0, 1, 1, "0 thumbnails made, 1 up to date, 1 failed."},
      {12, 3, 2, "12 thumbnails made, 3 up to date, 2 failed."},
  };
  for (const Case& c : cases) {
    ThumbnailResult result;
    result.made = c.made;
    result.upToDate = c.upToDate;
    result.failed = c.failed;
    EXPECT_EQ(ThumbnailSummary(result), c.text);
  }
}

TEST_F(ThumbnailJobTest, FitsTheBoxKeepsTheAspectAndNeverEnlarges) {
  struct Case {
    const char* name;
    int width, height;
    ImageSize box;
    ImageSize expected;
  };
  // The smaller of the two ratios decides. 400 × 300 in 200 × 50 gives 0.5 and 0.1667, so the
  // width becomes 66.7, rounded to 67. 50 × 40 would grow 2.4 times to fill its box, and keeps its
  // size.
  const Case cases[] = {
      {"wide.jpg", 400, 300, {120, 120}, {120, 90}},
      {"tall.JPEG", 300, 600, {120, 120}, {60, 120}},
      {"box.jpg", 400, 300, {200, 50}, {67, 50}},
      {"small.jpg", 50, 40, {120, 120}, {50, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from an empty photos folder keeps the count at one made, while the thumbnails of
    // earlier cases stay where they are.
    std::filesystem::remove_all(params.photosDir);
    std::filesystem::create_directories(params.photosDir);
    WritePhoto(Photo(c.name), {c.width, c.height});
    params.box = c.box;
    const ThumbnailResult result = Run();
    EXPECT_EQ(result.made, 1u);
    EXPECT_EQ(ThumbSize(c.name), c.expected);
    EXPECT_EQ(Decode(Thumb(c.name)).bands, 3);
  }
}

TEST_F(ThumbnailJobTest, QualityIsTheEncodersAndMetadataIsDropped) {
  // Orientation 6 gives the photo some metadata, which the next line confirms. Without it the
  // check that thumbnails have none would prove nothing.
  WritePhoto(Photo("a.jpg"), {400, 300, test::kRed, test::kBlue, 6});
  ASSERT_TRUE(Decode(Photo("a.jpg")).hasMetadata);
  size_t bytes[2] = {};
  for (int q : {20, 95}) {
    params.quality = q;
    // A new quality alone does not make a thumbnail stale, so the second round needs force to
    // write it again.
    params.force = true;
    EXPECT_EQ(Run().made, 1u);
    // The comparison serves as the index: 0 for quality 20, 1 for quality 95.
    bytes[q == 95] = test::TempDir::Read(Thumb("a.jpg")).size();
    EXPECT_FALSE(Decode(Thumb("a.jpg")).hasMetadata);
  }
  EXPECT_LT(bytes[0], bytes[1]);
}

TEST_F(ThumbnailJobTest, TurnsByOrientationConvertsProfiledAndCmykAndKeepsGif) {
  // Stored 200 x 100 with the red quarter top left; orientation 6 shows it turned a quarter
  // clockwise, so the red quarter is at the top right.
  WritePhoto(Photo("turned.jpg"), {200, 100, test::kRed, test::kBlue, 6});
  PhotoRecipe cmyk{200, 100};
  cmyk.cmyk = true;
  WritePhoto(Photo("cmyk.jpg"), cmyk);
  PhotoRecipe gif{200, 100};
  gif.gif = true;
  WritePhoto(Photo("flower.gif"), gif);
  PhotoRecipe p3{200, 100};
  p3.p3 = true;
  WritePhoto(Photo("wide-gamut.jpg"), p3);
  // Stored as P3 numbers: read without its profile, the red is far from sRGB red.
  ASSERT_GT(PixelAt(Photo("wide-gamut.jpg"), 5, 5)[1], 40);

  const ThumbnailResult result = Run();
  EXPECT_EQ(result.made, 4u);
  EXPECT_EQ(result.failed, 0u);

  // Upright the photo is 100 × 200, and 120 / 200 = 0.6 gives 60 × 120. Fitting before turning
  // would have given 120 × 60.
  EXPECT_EQ(ThumbSize("turned.jpg"), (ImageSize{60, 120}));
  EXPECT_TRUE(test::Near(PixelAt(Thumb("turned.jpg"), 55, 5), test::kRed));
  EXPECT_TRUE(test::Near(PixelAt(Thumb("turned.jpg"), 5, 5), test::kBlue));

  const test::DecodedImage fromCmyk = Decode(Thumb("cmyk.jpg"));
  EXPECT_EQ(fromCmyk.bands, 3);
  EXPECT_TRUE(test::Near(PixelAt(Thumb("cmyk.jpg"), 5, 5), test::kRed));

  // Once converted, the colour must be close to pure sRGB red. Merely dropping the profile would
  // leave green above 40, as checked before the run.
  const test::Colour3 fromP3 = PixelAt(Thumb("wide-gamut.jpg"), 5, 5);
  EXPECT_GT(fromP3[0], 230);
  EXPECT_LT(fromP3[1], 20);
  EXPECT_LT(fromP3[2], 20);

  // The loader is picked by the file's content, so this shows a real GIF and not a JPEG under a
  // .gif name.
  EXPECT_EQ(Decode(Thumb("flower.gif")).loader, "gifload");
  EXPECT_EQ(ThumbSize("flower.gif"), (ImageSize{120, 60}));
}

TEST_F(ThumbnailJobTest, UpToDateThumbnailsAreSkippedUnlessForcedOrStale) {
  WritePhoto(Photo("a.jpg"), {400, 300});
  WritePhoto(Photo("b.jpg"), {400, 300});
  WritePhoto(Photo("small.jpg"), {50, 40});
  EXPECT_EQ(Run().made, 3u);

  ThumbnailResult again = Run();
  EXPECT_EQ(again.made, 0u);
  EXPECT_EQ(again.upToDate, 3u);

  // A thumbnail cut short (a full disk, a crash before the data reached the disk) keeps its
  // header and its time, and is made again where no manifest vouches for it (a folder of
  // thumbnails copied without its manifest, or made by an earlier version).
  std::filesystem::remove(params.thumbDir + "/" + std::string(kManifestName));
  // Cutting the file gives it a new time. The old one is put back so that the missing data is the
  // only sign that something is wrong.
  const auto madeAt = std::filesystem::last_write_time(Thumb("b.jpg"));
  std::filesystem::resize_file(Thumb("b.jpg"), 400);
  std::filesystem::last_write_time(Thumb("b.jpg"), madeAt);
  // Confirms that 400 bytes still hold the whole header, so a check of the size alone would accept
  // this thumbnail.
  ASSERT_EQ(ThumbSize("b.jpg"), (ImageSize{120, 90}));
  again = Run();
  EXPECT_EQ(again.made, 1u);
  EXPECT_EQ(again.upToDate, 2u);
  EXPECT_EQ(Decode(Thumb("b.jpg")).width, 120);

  // A photo changed after its thumbnail was made.
  const auto later = std::filesystem::last_write_time(Thumb("a.jpg")) + std::chrono::seconds(5);
  std::filesystem::last_write_time(Photo("a.jpg"), later);
  again = Run();
  EXPECT_EQ(again.made, 1u);
  EXPECT_EQ(again.upToDate, 2u);

  // Another box: the thumbnails no longer have the size this run gives.
  params.box = {80, 80};
  again = Run();
  // a.jpg and b.jpg go from 120 × 90 to 80 × 60. small.jpg is 50 × 40 in either box, so its
  // thumbnail is still right.
  EXPECT_EQ(again.made, 2u);
  EXPECT_EQ(again.upToDate, 1u);
  EXPECT_EQ(ThumbSize("b.jpg"), (ImageSize{80, 60}));

  params.force = true;
  again = Run();
  EXPECT_EQ(again.made, 3u);
  EXPECT_EQ(again.upToDate, 0u);
}

// A rerun decides from the manifest in the thumbnails folder without opening a thumbnail, and
// makes what a run without a manifest makes, byte for byte, whatever changed since the last run.
TEST_F(ThumbnailJobTest, ARerunDecidesFromTheManifestAsARunWithoutOneWould) {
  // Two thumbnail folders are kept for the same photos. One keeps its manifest from run to run,
  // the other loses it before each run and so has to be judged from the thumbnails themselves.
  const std::string withManifest = params.thumbDir;
  const std::string without = dir / "bare";
  const auto manifestOf = [](const std::string& folder) {
    return folder + "/" + std::string(kManifestName);
  };
  // Times are set, not left to the clock: a file written in the same tick as a thumbnail
  // would have its time, and a run without a manifest makes such a thumbnail again.
  using Clock = std::filesystem::file_time_type::clock;
  // Dates a new photo one second back, so that it is older than the thumbnails made from it next.
  const auto settle = [this](const std::string& photo) {
    std::filesystem::last_write_time(Photo(photo), Clock::now() - std::chrono::seconds(1));
  };
  // A photo changed after its thumbnails (in both folders) were made, and before the next.
  const auto touch = [&](const std::string& photo) {
    // The newer of the two thumbnails sets the time, so the photo is stale for both folders and
    // not just for one.
    const auto made = std::max(std::filesystem::last_write_time(withManifest + "/tn_" + photo),
                               std::filesystem::last_write_time(without + "/tn_" + photo));
    std::filesystem::last_write_time(Photo(photo), made + std::chrono::milliseconds(1));
  };
  // The counts hold for both folders. The notes are those of the folder with a manifest.
  struct Case {
    const char* what;
    std::function<void()> change;
    size_t made, upToDate, failed, notes;
  };
  // The cases build on each other, so their order matters: d.jpg joins in the third and c.jpg goes
  // in the fourth, and the counts add up to the photos there at that point (4, then 5, then 4
  // again).
  const Case cases[] = {
      {"nothing changed", [] {}, 0, 4, 0, 0},
      {"a photo changed",
       [&] {
         // The colours are swapped so that the new thumbnail differs from the old one, and a stale
         // copy in either folder would show in the comparison of bytes.
         WritePhoto(Photo("b.jpg"), {400, 300, test::kBlue, test::kRed});
         touch("b.jpg");
       },
       1, 3, 0, 0},
      {"a photo added",
       [&] {
         WritePhoto(Photo("d.jpg"), {300, 400});
         settle("d.jpg");
       },
       1, 4, 0, 0},
      {"a photo removed (its thumbnail stays)", [&] { std::filesystem::remove(Photo("c.jpg")); }, 0,
       4, 0, 0},
      {"a thumbnail deleted",
       [&] {
         // Deleted from both folders, or the two runs would start from different states.
         std::filesystem::remove(withManifest + "/tn_b.jpg");
         std::filesystem::remove(without + "/tn_b.jpg");
       },
       1, 3, 0, 0},
      {"a box the landscape thumbnails still fit",
       [&] {
         // a.jpg and b.jpg are 120 × 90 and fit as before. d.jpg, a 300 × 400 photo, goes from 90
         // × 120 to 75 × 100 and is the one made again.
         params.box = {120, 100};
       },
       1, 3, 0, 0},
      {"another quality", [&] { params.quality = 60; }, 0, 4, 0, 0},
      {"a smaller box",
       [&] {
         // The three larger photos shrink to 80 × 60 or 60 × 80, while small.jpg at 50 × 40 still
         // fits.
         params.box = {80, 80};
       },
       3, 1, 0, 0},
      {"a damaged manifest",
       [&] { dir.Write("thumbs/" + std::string(kManifestName), "ORVPM02\n"); }, 0, 4, 0, 1},
      {"a photo cut short",
       [&] {
         std::filesystem::resize_file(Photo("a.jpg"),
                                      std::filesystem::file_size(Photo("a.jpg")) / 2);
         // The time is set after the cut, since cutting changes it. Being newer than its
         // thumbnails makes both runs read the photo and find it short.
         touch("a.jpg");
       },
       0, 3, 1, 0},
  };
  WritePhoto(Photo("a.jpg"), {400, 300});
  WritePhoto(Photo("b.jpg"), {400, 300});
  WritePhoto(Photo("c.jpg"), {400, 300});
  WritePhoto(Photo("small.jpg"), {50, 40});
  for (const char* photo : {"a.jpg", "b.jpg", "c.jpg", "small.jpg"})
    settle(photo);
  // Both folders are filled by a first run before the cases start, so the first case finds
  // everything up to date.
  params.thumbDir = without;
  ASSERT_EQ(Run().made, 4u);
  params.thumbDir = withManifest;
  ASSERT_EQ(Run().made, 4u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    // The run before wrote a manifest here again, so it has to go each time.
    std::filesystem::remove(manifestOf(without));
    params.thumbDir = without;
    const ThumbnailResult bare = Run();
    params.thumbDir = withManifest;
    const ThumbnailResult kept = Run();
    EXPECT_EQ(kept.made, c.made);
    EXPECT_EQ(kept.upToDate, c.upToDate);
    EXPECT_EQ(kept.failed, c.failed);
    EXPECT_EQ(bare.made, kept.made);
    EXPECT_EQ(bare.upToDate, kept.upToDate);
    EXPECT_EQ(bare.failed, kept.failed);
    // An assertion, because the first note is read next. A damaged manifest costs a warning but no
    // work: the thumbnails are still found up to date.
    ASSERT_EQ(kept.notes.size(), c.notes);
    if (c.notes != 0) {
      EXPECT_EQ(kept.notes[0].kind, MessageKind::Warning);
      EXPECT_NE(kept.notes[0].text.find("damaged"), std::string::npos) << kept.notes[0].text;
    }
    const std::vector<std::string> names = Names(withManifest);
    EXPECT_EQ(names, Names(without));
    // The names are equal by now, so each file has its counterpart to be compared with byte for
    // byte.
    for (const std::string& name : names) {
      EXPECT_EQ(test::TempDir::Read(withManifest + "/" + name),
                test::TempDir::Read(without + "/" + name))
          << name;
    }
  }
}

// Every format of the photo-format table is taken; a thumbnail in the photo's own format keeps
// its name, the others are JPEGs named so. Two photos whose thumbnails would share a name: the
// second is reported, never written over the first's.
TEST_F(ThumbnailJobTest, EveryFormatOfTheTableGetsItsThumbnail) {
  // TIFF, HEIC and AVIF photos get JPEG thumbnails. The others keep their format and their
  // extension as written, capitals included.
  const struct {
    const char* photo;
    const char* thumbnail;
    PhotoFormatId format;
  } cases[] = {
      {"a.jpeg", "tn_a.jpeg", PhotoFormatId::Jpeg}, {"b.gif", "tn_b.gif", PhotoFormatId::Gif},
      {"c.PNG", "tn_c.PNG", PhotoFormatId::Png},    {"d.webp", "tn_d.webp", PhotoFormatId::Webp},
      {"e.tif", "tn_e.jpg", PhotoFormatId::Jpeg},   {"f.heic", "tn_f.jpg", PhotoFormatId::Jpeg},
      {"g.avif", "tn_g.jpg", PhotoFormatId::Jpeg},
  };
  for (const auto& c : cases) {
    PhotoRecipe recipe{400, 300};
    recipe.gif = c.format == PhotoFormatId::Gif;
    WritePhoto(Photo(c.photo), recipe);
  }
  // Its thumbnail would be tn_g.jpg, the name that g.avif, earlier in the order of names, has
  // already taken.
  WritePhoto(Photo("g.tiff"), {400, 300});
  const ThumbnailResult result = Run();
  EXPECT_EQ(result.made, 7u);
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_EQ(result.failures[0].photoName, "g.tiff");
  EXPECT_EQ(result.failures[0].reason, "its thumbnail tn_g.jpg is that of g.avif already");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.photo);
    const std::string thumb = params.thumbDir + "/" + c.thumbnail;
    const std::string bytes = test::TempDir::Read(thumb);
    MemoryBytes source(bytes);
    // The format is told from the bytes, so a thumbnail with the right name but the wrong encoding
    // is caught.
    ASSERT_NE(FormatOfBytes(source), nullptr);
    EXPECT_EQ(FormatOfBytes(source)->id, c.format);
    EXPECT_EQ(ReadHeaderSize(thumb), (ImageSize{120, 90}));
  }
  const ThumbnailResult again = Run();
  EXPECT_EQ(again.upToDate, 7u);
  EXPECT_EQ(again.made, 0u);
}

TEST_F(ThumbnailJobTest, ThumbnailsBesideThePhotosAreNeverTakenForPhotos) {
  WritePhoto(Photo("a.jpg"), {400, 300});
  WritePhoto(Photo("b.gif"), {PhotoRecipe{200, 100, test::kRed, test::kBlue, 0, false, true}});
  dir.Write("photos/notes.txt", "not a photo");
  // The photos folder itself, spelled with a slash at the end, so the two paths differ as text but
  // name one place.
  params.thumbDir = params.photosDir + "/";
  EXPECT_EQ(Run().made, 2u);
  const ThumbnailResult again = Run();
  // The sum is checked, not each count, because a photo and its thumbnail written in the same
  // clock tick may be made again. Were the thumbnails taken for photos, the sum would be 4.
  EXPECT_EQ(again.made + again.upToDate, 2u);
  EXPECT_EQ(Names(params.photosDir),
            (std::vector<std::string>{"a.jpg", "b.gif", "notes.txt", "tn_a.jpg", "tn_b.gif"}));
  EXPECT_TRUE(std::filesystem::exists(params.photosDir + "/" + std::string(kManifestName)));
}

// A run killed part-way leaves the file it was saving under a temporary name; the next run
// removes such files (of thumbnails it makes), also when every thumbnail is up to date.
TEST_F(ThumbnailJobTest, ARunRemovesTheTemporariesThatKilledRunsLeft) {
  WritePhoto(Photo("a.jpg"), {400, 300});
  // Writes a leftover into the thumbnails folder and dates it an hour back, as from a run long
  // over.
  const auto leave = [&](const std::string& name) {
    dir.Write("thumbs/" + name, "part of a thumbnail");
    std::filesystem::last_write_time(
        params.thumbDir + "/" + name,
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  };
  leave(".orv-abcd1234");
  leave(".tn_a.jpg.Ab12Cd");
  leave(".tn_other.jpg.Ab12Cd");  // no thumbnail of this run
  // A file that has neither form of temporary name must be left alone.
  dir.Write("thumbs/notes.txt", "the user's");
  EXPECT_EQ(Run().made, 1u);
  EXPECT_EQ(Names(params.thumbDir),
            (std::vector<std::string>{".tn_other.jpg.Ab12Cd", "notes.txt", "tn_a.jpg"}));
  leave(".orv-efgh5678");
  // Nothing needs making this time, so the clean-up cannot depend on a thumbnail being saved.
  EXPECT_EQ(Run().upToDate, 1u);
  EXPECT_EQ(Names(params.thumbDir),
            (std::vector<std::string>{".tn_other.jpg.Ab12Cd", "notes.txt", "tn_a.jpg"}));
  // The manifest is no temporary.
  EXPECT_TRUE(std::filesystem::exists(params.thumbDir + "/" + std::string(kManifestName)));
}

TEST_F(ThumbnailJobTest, RefusesToWriteOverThePhotos) {
  WritePhoto(Photo("a.jpg"), {400, 300});
  const std::string before = test::TempDir::Read(Photo("a.jpg"));
  std::filesystem::create_directory_symlink(params.photosDir, dir / "link");
  // Without a prefix a thumbnail has the same name as its photo, so in the same folder it would
  // replace it.
  params.prefix.clear();
  // Three spellings of one folder: as given, with a slash at the end and through a symbolic link.
  // Comparing the paths as text would miss the last two.
  for (const std::string& thumbDir : {params.photosDir, params.photosDir + "/", dir / "link"}) {
    params.thumbDir = thumbDir;
    const Result<ThumbnailPlan> plan = PlanThumbnails(params);
    // The refusal comes from planning, before anything could be written.
    ASSERT_FALSE(plan) << thumbDir;
    EXPECT_NE(plan.reason().find("would replace the photos"), std::string::npos) << plan.reason();
  }
  EXPECT_EQ(test::TempDir::Read(Photo("a.jpg")), before);
}

TEST_F(ThumbnailJobTest, ChecksTheParameters) {
  // Applies one change to a copy of the fixture's parameters, so the checks do not affect each
  // other.
  const auto refused = [this](auto change) {
    ThumbnailParams p = params;
    change(p);
    return !CheckThumbnailParams(p);
  };
  // The unchanged parameters pass, so each refusal below is due to its one change.
  EXPECT_FALSE(refused([](ThumbnailParams&) {}));
  EXPECT_TRUE(refused([](ThumbnailParams& p) { p.photosDir.clear(); }));
  EXPECT_TRUE(refused([](ThumbnailParams& p) { p.thumbDir.clear(); }));
  EXPECT_TRUE(refused([](ThumbnailParams& p) { p.prefix = "a/b"; }));
  EXPECT_TRUE(refused([](ThumbnailParams& p) { p.box.width = 0; }));
  EXPECT_TRUE(refused([](ThumbnailParams& p) { p.box.height = kMaxThumbnailSide + 1; }));
  EXPECT_TRUE(refused([](ThumbnailParams& p) { p.quality = 0; }));
  EXPECT_TRUE(refused([](ThumbnailParams& p) { p.quality = 101; }));
  EXPECT_TRUE(refused([](ThumbnailParams& p) { p.jobs = -1; }));
}

TEST_F(ThumbnailJobTest, ReportsEveryUnreadablePhotoAndGoesOn) {
  WritePhoto(Photo("good.jpg"), {400, 300});
  WritePhoto(Photo("whole.jpg"), {400, 300});
  const std::string whole = test::TempDir::Read(Photo("whole.jpg"));
  // The photo was written only for its bytes. Left in the folder, it would be a second good photo
  // and upset the count.
  std::filesystem::remove(Photo("whole.jpg"));
  dir.Write("photos/truncated.jpg", whole.substr(0, whole.size() / 2));
  // It begins with genuine JPEG markers, so the failure comes from what follows them and not from
  // an unknown format.
  dir.Write("photos/corrupt.jpg", "\xFF\xD8\xFF\xE0 this is not a picture");
  dir.Write("photos/text.gif", "just some text");
  WritePhoto(Photo("whole.gif"), {400, 300, test::kRed, test::kBlue, 0, false, true});
  const std::string gif = test::TempDir::Read(Photo("whole.gif"));
  std::filesystem::remove(Photo("whole.gif"));
  dir.Write("photos/cut.gif", gif.substr(0, gif.size() / 2));

  Recorder observer;
  const std::atomic<bool> never{false};
  const ThumbnailResult result = Run(observer, never);
  EXPECT_EQ(result.made, 1u);
  EXPECT_EQ(result.failed, 4u);
  EXPECT_EQ(observer.failed.size(), result.failed);
  for (const ThumbnailFailure& failure : result.failures) {
    // A failed photo must come with some reason and leave no file under its thumbnail's name.
    EXPECT_FALSE(failure.reason.empty()) << failure.photoName;
    EXPECT_FALSE(std::filesystem::exists(Thumb(failure.photoName))) << failure.photoName;
  }
  EXPECT_EQ(ThumbnailSummary(result), "1 thumbnail made, 0 up to date, 4 failed.");
  // Each thumbnail made was reported with its place, and is there.
  EXPECT_EQ(observer.made.size(), result.made);
  for (const std::string& made : observer.made)
    EXPECT_TRUE(std::filesystem::exists(made)) << made;
  // Nothing half-made is left behind.
  EXPECT_EQ(Names(params.thumbDir).size(), result.made);
}

// libvips keeps one error text for the process: with photos failing side by side, each must
// still be given its own photo's reason, never another's or none.
TEST_F(ThumbnailJobTest, EachFailureGivesItsOwnPhotosReason) {
  PhotoRecipe gif{300, 200};
  gif.gif = true;
  // Written beside the photos folder, not in it, so that the run does not pick up the whole GIF.
  WritePhoto(dir / "whole.gif", gif);
  const std::string gifBytes = test::TempDir::Read(dir / "whole.gif");
  test::StartVipsForTests();
  VipsImage* image = nullptr;
  // An image held in memory and saved as PNG gives the second kind of bytes without another file.
  ASSERT_EQ(vips_black(&image, 300, 200, "bands", 3, nullptr), 0);
  void* png = nullptr;
  size_t pngSize = 0;
  ASSERT_EQ(vips_pngsave_buffer(image, &png, &pngSize, nullptr), 0);
  g_object_unref(image);
  const std::string pngBytes(static_cast<const char*>(png), pngSize);
  g_free(png);
  // 24 of each kind make 48 failures, enough for the two kinds to overlap.
  for (int i = 0; i < 24; ++i) {
    dir.Write("photos/cut" + std::to_string(i) + ".gif", gifBytes.substr(0, gifBytes.size() / 2));
    // A PNG under a photo's name, cut short too: another loader, another reason.
    dir.Write("photos/png" + std::to_string(i) + ".jpg", pngBytes.substr(0, pngBytes.size() / 2));
  }
  // Eight jobs let photos fail at the same time, which is when their reasons could get mixed up.
  params.jobs = 8;
  const ThumbnailResult result = Run();
  ASSERT_EQ(result.failed, 48u);
  for (const ThumbnailFailure& failure : result.failures) {
    // The name tells which kind of photo it was, and the reason has to mention that format: a .jpg
    // here holds a PNG.
    const bool isGif = failure.photoName.ends_with(".gif");
    EXPECT_NE(failure.reason.find(isGif ? "gif" : "png"), std::string::npos)
        << failure.photoName << ": " << failure.reason;
  }
}

// A thumbnail whose place a folder holds fails with the system's reason; the other is made.
TEST_F(ThumbnailJobTest, AThumbnailThatCannotBeSavedIsReportedAndTheRunGoesOn) {
  WritePhoto(Photo("a.jpg"), {400, 300});
  WritePhoto(Photo("b.jpg"), {400, 300});
  // A file cannot be renamed or written over a folder, so saving this one thumbnail is sure to
  // fail.
  dir.MakeDir("thumbs/tn_b.jpg");
  const ThumbnailResult result = Run();
  EXPECT_EQ(result.made, 1u);
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_EQ(result.failures[0].photoName, "b.jpg");
  EXPECT_EQ(result.failures[0].reason, "cannot write " + Thumb("b.jpg") + ": Is a directory");
  // Exactly these two names also means that the failed save left no temporary file behind.
  EXPECT_EQ(Names(params.thumbDir), (std::vector<std::string>{"tn_a.jpg", "tn_b.jpg"}));
}

TEST_F(ThumbnailJobTest, StopLeavesOnlyWholeThumbnails) {
  for (int i = 0; i < 6; ++i)
    WritePhoto(Photo("p" + std::to_string(i) + ".jpg"), {400, 300});
  // With one job and the flag raised at the first report, photos are sure to be left over.
  params.jobs = 1;
  std::atomic<bool> stop{false};
  Recorder observer(&stop);
  const ThumbnailResult result = Run(observer, stop);
  EXPECT_TRUE(result.stopped);
  EXPECT_TRUE(observer.ended);
  // How many are finished after the flag goes up is left open. It must only be fewer than all six.
  EXPECT_LT(result.made, 6u);
  const std::vector<std::string> names = Names(params.thumbDir);
  EXPECT_EQ(names.size(), result.made);
  // Decoding each file shows that it is complete, which its mere presence would not.
  for (const std::string& name : names)
    EXPECT_EQ(Decode(params.thumbDir + "/" + name).width, 120) << name;
}

TEST(ImageHeaderTest, ReadsSizesFromJpegAndGifHeadersOnly) {
  // GIF sides are little-endian, so 78 00 is 120 and 5A 00 is 90. These ten bytes are enough for
  // the size.
  EXPECT_EQ(ImageSizeFromHeader(std::string("GIF89a\x78\x00\x5A\x00", 10)), (ImageSize{120, 90}));
  // SOI, an APP0 of 4 bytes, SOF0 with height 2 x 256 + 1 and width 3.
  const std::string jpeg("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x0B\x08\x02\x01\x00\x03",
                         17);
  EXPECT_EQ(ImageSizeFromHeader(jpeg), (ImageSize{3, 513}));
  // Twelve bytes end right after the frame header's length, before the sides. The lone PNG
  // signature below has no size either, and a GIF width of 0 counts as none.
  EXPECT_FALSE(ImageSizeFromHeader(jpeg.substr(0, 12)));
  EXPECT_FALSE(ImageSizeFromHeader("\x89PNG\r\n\x1A\n"));
  EXPECT_FALSE(ImageSizeFromHeader(std::string("GIF89a\x00\x00\x5A\x00", 10)));
}

TEST_F(ThumbnailJobTest, AnImagingModuleThatCannotBeLoadedStopsOnlyARunWithPhotosToRead) {
  WritePhoto(Photo("a.jpg"), {400, 300});
  // Made with the working module, so that the runs below find this thumbnail up to date.
  ASSERT_EQ(Run().made, 1u);
  std::string damaged = dir / "damaged.so";
  dir.Write("damaged.so", "not a module");
  // One path leads to nothing, the other to a file that is no library. Both must fail in the same
  // way.
  for (const std::string& path : {dir / "missing.so", damaged}) {
    SCOPED_TRACE(path);
    ImagingModule broken(path);
    // Up to date: the run reads no photo, and needs no module.
    Result<ThumbnailPlan> plan = PlanThumbnails(params);
    ASSERT_TRUE(plan) << plan.reason();
    Recorder observer;
    const std::atomic<bool> never{false};
    EXPECT_EQ(RunThumbnails(params, *plan, broken, observer, never).upToDate, 1u);
    // No codecs loaded shows that the module was not even tried, so an up-to-date run does not
    // depend on it.
    EXPECT_EQ(broken.LoadedCodecs(), nullptr);
    // A photo to read: the run says why it cannot, and makes nothing, not even its folder.
    params.thumbDir = dir / "new-thumbs";
    // The new folder has no thumbnails, so this plan has a photo to read.
    plan = PlanThumbnails(params);
    ASSERT_TRUE(plan) << plan.reason();
    const ThumbnailResult result = RunThumbnails(params, *plan, broken, observer, never);
    EXPECT_TRUE(result.error.starts_with("Cannot load the imaging module: ")) << result.error;
    EXPECT_NE(result.error.find(path), std::string::npos) << result.error;
    EXPECT_EQ(result.made + result.failed, 0u);
    // The observer hears of the end also when the run could not begin its work.
    EXPECT_TRUE(observer.ended);
    EXPECT_FALSE(std::filesystem::exists(params.thumbDir));
    // Put back for the next path, whose first run again has to find the thumbnail up to date.
    params.thumbDir = dir / "thumbs";
  }
}

}  // namespace
}  // namespace orv
