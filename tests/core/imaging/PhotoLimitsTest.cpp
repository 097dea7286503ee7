// What a photo's header says, the limits judged from it, photos whose data ends early, and the
// photos made to take a run's memory or time: each is refused with a reason that names what
// it is over, or made.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/imaging/DecodeLimits.h"
#include "core/imaging/ImageHeader.h"
#include "core/imaging/JpegDecoder.h"
#include "core/imaging/PhotoFormats.h"
#include "core/imaging/ThumbnailJob.h"
#include "support/BombFixtures.h"
#include "support/PhotoFixtures.h"
#include "support/TempDir.h"

namespace orv {
namespace {

// Wraps the bytes as a source and parses only the header, so a case can be a handful of
// hand-written bytes with no file behind them.
Result<PhotoHeader> HeaderOf(const std::string& bytes) {
  MemoryBytes source(bytes);
  return ReadPhotoHeader(source);
}

TEST(PhotoHeaderTest, ReadsWhatDecidesTheCostOfADecode) {
  test::TempDir dir;
  test::PhotoRecipe progressive{640, 480};
  progressive.progressive = true;
  test::WritePhoto(dir / "p.jpg", progressive);
  test::PhotoRecipe cmyk{64, 48};
  cmyk.cmyk = true;
  test::WritePhoto(dir / "c.jpg", cmyk);

  const Result<PhotoHeader> jpeg = HeaderOf(test::TempDir::Read(dir / "p.jpg"));
  ASSERT_TRUE(jpeg) << jpeg.reason();
  EXPECT_EQ(jpeg->format, PhotoFormatId::Jpeg);
  EXPECT_EQ(jpeg->size, (ImageSize{640, 480}));
  EXPECT_EQ(jpeg->components, 3);
  EXPECT_TRUE(jpeg->progressive);
  EXPECT_TRUE(jpeg->multiScan);
  // The CMYK photo is written without the progressive flag, so it checks two things at once: four
  // components, and a single scan holding all of them.
  const Result<PhotoHeader> four = HeaderOf(test::TempDir::Read(dir / "c.jpg"));
  ASSERT_TRUE(four);
  EXPECT_EQ(four->components, 4);
  EXPECT_FALSE(four->multiScan);
  // One scan of the first component, of three: every coefficient is held.
  const Result<PhotoHeader> claimed = HeaderOf(test::JpegClaiming(18000, 18000, false, false));
  ASSERT_TRUE(claimed);
  EXPECT_TRUE(claimed->multiScan);
  // The first component is sampled 2 by 2 and the other two 1 by 1 (4:2:0). The fourth slot stays
  // 0 because the frame has three components.
  EXPECT_EQ(claimed->samplingH, (std::array<int, 4>{2, 1, 1, 0}));
  EXPECT_EQ(claimed->samplingV, (std::array<int, 4>{2, 1, 1, 0}));

  // The canvas of a GIF reaches as far as its frames do.
  const Result<PhotoHeader> gif = HeaderOf(test::GifClaiming(100, 50, 300, 10));
  ASSERT_TRUE(gif) << gif.reason();
  EXPECT_EQ(gif->size, (ImageSize{100, 50}));
  // The frame lies at column 300 and row 10: 300 + 1 = 301 widens the canvas, while 10 + 1 = 11 is
  // inside the 50 rows and leaves the height alone.
  EXPECT_EQ(gif->canvas, (ImageSize{301, 50}));
  EXPECT_EQ(gif->frames, 1u);

  // The length 29 is passed because the literal holds NUL bytes. After the signature and the IHDR
  // tag come width 00 00 01 00 = 256, height 00 00 00 80 = 128, depth 16, colour type 6 (RGBA) and
  // interlace 1. Four channels of two bytes give the 8 bytes per pixel.
  const std::string png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\x01\0\0\0\0\x80\x10\x06\0\0\x01", 29);
  const Result<PhotoHeader> p = HeaderOf(png);
  ASSERT_TRUE(p) << p.reason();
  EXPECT_EQ(p->size, (ImageSize{256, 128}));
  EXPECT_EQ(p->bytesPerPixel, 8);
  EXPECT_TRUE(p->interlaced);
  // VP8X stores each side less one in three little-endian bytes: FF 3F 00 is 16383, so the side is
  // 16384. The RIFF size of 0 must not stop the header from being read.
  const std::string webp("RIFF\0\0\0\0WEBPVP8X\x0A\0\0\0\0\0\0\0\xFF\x3F\0\xFF\x3F\0", 30);
  const Result<PhotoHeader> w = HeaderOf(webp);
  ASSERT_TRUE(w) << w.reason();
  EXPECT_EQ(w->size, (ImageSize{16384, 16384}));
}

TEST(PhotoHeaderTest, RefusesWhatIsNoPhotoOrIsCutShortOrDamaged) {
  const std::string jpeg = test::JpegClaiming(40, 30, true);
  // FF C2 opens a progressive frame header. Counted from its FF, the height is at 5 and 6, the
  // width at 7 and 8, and the first component's sampling at 11.
  const size_t frame = jpeg.find("\xFF\xC2");
  struct Case {
    std::string bytes;
    std::string reason;
  };
  std::string zeroWide = jpeg;
  zeroWide[frame + 7] = zeroWide[frame + 8] = '\0';
  std::string badSampling = jpeg;
  // The high half is the horizontal factor, the low half the vertical one: 5 by 1, where JPEG
  // allows 1 to 4.
  badSampling[frame + 11] = '\x51';
  // The cut at frame + 6 falls between the two bytes of the height. The 14-byte GIF is a complete
  // header for a 16 × 16 screen followed at once by the trailer, so it is whole yet has no frame.
  const Case cases[] = {
      {"%PDF-1.4", "not a photo of a known format (" + PhotoFormatList() + ")"},
      {jpeg.substr(0, frame + 6), "the file is cut short (truncated)"},
      {zeroWide, "the JPEG gives a side of 0 pixels"},
      {badSampling, "the JPEG's frame header is damaged"},
      {jpeg.substr(0, frame) + "\xFF\xD9", "the JPEG ends before its image data"},
      {std::string("GIF89a\x10\x00\x10\x00\x00\x00\x00\x3B", 14), "the GIF holds no image"},
      {"GIF89a\x10", "the file is cut short (truncated)"},
  };
  for (const Case& c : cases) {
    const Result<PhotoHeader> header = HeaderOf(c.bytes);
    ASSERT_FALSE(header) << c.reason;
    EXPECT_EQ(header.reason(), c.reason);
  }
}

TEST(DecodeLimitsTest, NamesTheLimitAPhotoIsOver) {
  PhotoHeader jpeg;
  jpeg.size = {18000, 18000};
  EXPECT_EQ(CheckDecodeLimits(jpeg, {}).reason(), "18000 × 18000 is over the 100-megapixel limit");
  // 18000 × 18000 is exactly 324,000,000 pixels, so a photo that just reaches the limit is still
  // let through.
  EXPECT_TRUE(CheckDecodeLimits(jpeg, DecodeLimits{.maxPixels = 324'000'000}));
  PhotoHeader gif;
  gif.format = PhotoFormatId::Gif;
  gif.size = {10, 10};
  // The canvas is what counts here, not the 10 × 10 size: 20000 × 6000 is 120 million pixels. The
  // limit of 12,500,000 also checks that a fraction of a megapixel is written out.
  gif.canvas = {20000, 6000};
  gif.frames = 3;
  EXPECT_EQ(CheckDecodeLimits(gif, DecodeLimits{.maxPixels = 12'500'000}).reason(),
            "20000 × 6000 is over the 12.5-megapixel limit");
  // The canvas is made small again so that the frame count is the one thing over its limit, by a
  // single frame.
  gif.canvas = {10, 10};
  gif.frames = 20001;
  EXPECT_EQ(CheckDecodeLimits(gif, {}).reason(), "its 20001 frames are over the limit of 20000");

  // A decode within a raised limit may still need more memory than there is.
  EXPECT_TRUE(CheckDecodeMemory(uint64_t{64} << 20));
  const Status huge = CheckDecodeMemory(uint64_t{1} << 60);
  ASSERT_FALSE(huge);
  // 2^60 bytes are 1,152,921,504.6 GB of 10^9 bytes. Only the start of the reason is compared, as
  // the amount after it depends on the machine running the test.
  EXPECT_EQ(huge.reason().rfind("decoding it takes 1152921504.6 GB of memory, more than the ", 0),
            0u)
      << huge.reason();
}

// The decode of the JPEG `bytes`, read from a file in memory as a photo is read.
Result<ScaledJpeg> DecodeJpeg(const std::string& bytes, int scale,
                              const JpegDecodeLimits& limits = {}) {
  // Nothing rewinds the descriptor after the write, so its position is at the end of the photo:
  // the decoder cannot rely on the position it is handed.
  const int fd = ::memfd_create("photo", MFD_CLOEXEC);
  // An ASSERT would not compile here, as it returns without a value from a function that must give
  // one.
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  Result<ScaledJpeg> decoded = DecodeScaledJpeg(fd, scale, limits);
  ::close(fd);
  // The descriptor stays the caller's: the decoder leaves it open, and it is closed above on
  // success and failure alike.
  return decoded;
}

TEST(JpegDecoderTest, DataThatEndsEarlyIsRefusedWhateverFollows) {
  test::TempDir dir;
  test::PhotoRecipe baseline{800, 600};
  test::WritePhoto(dir / "b.jpg", baseline);
  test::PhotoRecipe progressive{800, 600};
  progressive.progressive = true;
  test::WritePhoto(dir / "p.jpg", progressive);
  const std::string whole = test::TempDir::Read(dir / "b.jpg");
  const std::string scans = test::TempDir::Read(dir / "p.jpg");
  // Where the progressive photo's last scan begins: cut there, it is whole up to a scan.
  const size_t lastScan = scans.rfind("\xFF\xDA");
  // FF DA starts a scan. Within coded data an FF is followed by a stuffed 00 or a restart marker,
  // so the search cannot stop inside a scan.
  ASSERT_NE(lastScan, std::string::npos);
  const std::string half = whole.substr(0, whole.size() / 2);
  struct Case {
    const char* what;
    std::string bytes;
    bool made;
  };
  // What follows the cut must not make up for the lost data: not an end marker, which closes the
  // file formally, nor a second photo, nor zeros. Bytes after a complete photo, on the other hand,
  // do no harm.
  const Case cases[] = {
      {"whole", whole, true},
      {"whole, then other bytes", whole + "appended video", true},
      {"cut", half, false},
      {"cut, then an end marker", half + "\xFF\xD9", false},
      {"cut, then a whole photo", half + whole, false},
      {"cut, then zeros", half + std::string(whole.size() / 2, '\0'), false},
      {"progressive, whole", scans, true},
      {"progressive, cut after a scan", scans.substr(0, lastScan) + "\xFF\xD9", false},
  };
  for (const Case& c : cases) {
    // Both the full size and an eighth are tried, since a reduced decode must notice missing data
    // too.
    for (int scale : {1, 8}) {
      const Result<ScaledJpeg> decoded = DecodeJpeg(c.bytes, scale);
      EXPECT_EQ(decoded.ok(), c.made) << c.what << " at 1/" << scale;
      // Asking for the reason only when the decode really failed keeps a wrong success to one
      // failed expectation, not a bad access.
      if (!c.made && !decoded) {
        EXPECT_EQ(decoded.reason(), "the file is cut short (truncated)") << c.what;
      }
    }
  }
}

TEST(JpegDecoderTest, KeepsItsLimitsOnScansAndMemory) {
  // 150 scans lie between the two limits tried, so the same bytes are refused at 100 and decoded
  // at 200.
  const std::string many = test::ProgressiveGreyJpeg(64, 64, 150);
  const Result<ScaledJpeg> refused = DecodeJpeg(many, 1, {.maxScans = 100});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.reason(), "it has more than 100 scans");
  const Result<ScaledJpeg> made = DecodeJpeg(many, 1, {.maxScans = 200});
  ASSERT_TRUE(made) << made.reason();
  EXPECT_EQ(made->bands, 1);
  EXPECT_EQ(made->width, 64);

  // A progressive photo holds every coefficient: 1024 x 1024 grey take 2 MB.
  const std::string big = test::ProgressiveGreyJpeg(1024, 1024, 1);
  const Result<PhotoHeader> header = HeaderOf(big);
  ASSERT_TRUE(header);
  // The estimate made from the header must be enough for the real decode. The 1 MB limit below is
  // half of what the coefficients take, and decoding at an eighth does not lessen that.
  EXPECT_TRUE(DecodeJpeg(big, 8, {.maxLibraryBytes = JpegLibraryBytes(*header, 8)}));
  const Result<ScaledJpeg> starved = DecodeJpeg(big, 8, {.maxLibraryBytes = 1 << 20});
  ASSERT_FALSE(starved);
  EXPECT_EQ(starved.reason(), "decoding it takes more memory than its size needs");
}

// The photos an attacker or bad luck makes: each is refused, before it is decoded where its
// header shows it, with the limit it is over, and the run goes on to the photo after it.
TEST(PhotoBombTest, EveryBombIsRefusedWithTheLimitItIsOver) {
  test::TempDir dir;
  ImagingModule imaging = ImagingModule::ForThisProgram();
  struct Bomb {
    const char* name;
    std::string bytes;
    uint64_t maxPixels;  // 0: the default
    std::string reason;
  };
  // The allowed 65000 photo gets past the header check by its raised limit and then fails for want
  // of data. The 1000-scan photo has only 12 megapixels, so the scan limit has to catch it.
  const Bomb bombs[] = {
      {"progressive-18000.jpg", test::JpegClaiming(18000, 18000, true), 0,
       "18000 × 18000 is over the 100-megapixel limit"},
      {"progressive-50000.jpg", test::JpegClaiming(50000, 50000, true), 0,
       "50000 × 50000 is over the 100-megapixel limit"},
      {"baseline-65000.jpg", test::JpegClaiming(65000, 65000, false), 0,
       "65000 × 65000 is over the 100-megapixel limit"},
      {"baseline-65000-allowed.jpg", test::JpegClaiming(65000, 65000, false), kLargestMaxPixels,
       "the file is cut short (truncated)"},
      {"screen-65535.gif", test::GifClaiming(65535, 65535), 0,
       "65535 × 65535 is over the 100-megapixel limit"},
      {"frame-far-out.gif", test::GifClaiming(16, 16, 60000, 60000), 0,
       "60001 × 60001 is over the 100-megapixel limit"},
      {"scans-1000.jpg", test::ProgressiveGreyJpeg(4000, 3000, 1000), 0,
       "it has more than 100 scans"},
  };
  for (const Bomb& bomb : bombs) {
    SCOPED_TRACE(bomb.name);
    std::filesystem::remove_all(dir / "photos");
    std::filesystem::create_directory(dir / "photos");
    dir.Write(std::string("photos/") + bomb.name, bomb.bytes);
    // The name sorts after every bomb's, so this photo being made shows that the run went on past
    // the refusal.
    test::WritePhoto(dir / "photos/zz-after.jpg", {400, 300});
    ThumbnailParams params;
    params.photosDir = dir / "photos";
    params.thumbDir = dir / "thumbs";
    params.prefix = "tn_";
    // The thumbs folder is kept from one bomb to the next, so without force the second photo's
    // thumbnail could count as up to date and made would be 0.
    params.force = true;
    if (bomb.maxPixels != 0)
      params.limits.maxPixels = bomb.maxPixels;
    const Result<ThumbnailPlan> plan = PlanThumbnails(params);
    ASSERT_TRUE(plan) << plan.reason();
    ThumbnailObserver quiet;
    const std::atomic<bool> never{false};
    const ThumbnailResult result = RunThumbnails(params, *plan, imaging, quiet, never);
    EXPECT_EQ(result.made, 1u);
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].reason, bomb.reason);
    // The flag must be set for the pixel limit alone, not for too many scans or a file cut short.
    EXPECT_EQ(result.failures[0].overPixelLimit,
              bomb.reason.find("megapixel") != std::string::npos);
  }

  // Within the limits the same kind of file is an ordinary photo.
  const std::string fewScans = test::ProgressiveGreyJpeg(800, 600, 90);
  const int fd = ::memfd_create("photo", MFD_CLOEXEC);
  ASSERT_EQ(::write(fd, fewScans.data(), fewScans.size()), static_cast<ssize_t>(fewScans.size()));
  EXPECT_TRUE(DecodeScaledJpeg(fd, 4, {}));
  ::close(fd);
}

}  // namespace
}  // namespace orv
