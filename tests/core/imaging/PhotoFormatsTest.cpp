/*
 * Checks what is known of a photo without decoding it, and that the codec refuses or fails where
 * it should. Real photos are written by the fixtures, while headers with chosen sizes are put
 * together byte by byte by the small helpers in the middle, from Big16 up to Box and Bombs.
 * ReadHeaderSize and the format lookups work on those files alone; ImagingCodec is asked where an
 * output has to be made or refused. Files live in a temporary directory that each such test makes
 * for itself.
 */
#include "core/imaging/PhotoFormats.h"

#include <gtest/gtest.h>

#include <string>

#include "core/imaging/PhotoCodec.h"
#include "support/PhotoFixtures.h"
#include "support/TempDir.h"

namespace orv {
namespace {

// Every format of the table, written by libvips at an odd size, gives that size from its
// header and is known by its bytes and by its name.
TEST(PhotoFormatsTest, EveryFormatGivesItsSizeFromItsHeader) {
  test::TempDir dir;
  const std::pair<const char*, PhotoFormatId> cases[] = {
      {"a.jpg", PhotoFormatId::Jpeg},  {"a.gif", PhotoFormatId::Gif},
      {"a.png", PhotoFormatId::Png},   {"a.webp", PhotoFormatId::Webp},
      {"a.tif", PhotoFormatId::Tiff},  {"a.heic", PhotoFormatId::Heic},
      {"a.avif", PhotoFormatId::Avif},
  };
  for (const auto& [name, id] : cases) {
    SCOPED_TRACE(name);
    test::PhotoRecipe recipe{37, 23};
    recipe.gif = id == PhotoFormatId::Gif;
    test::WritePhoto(dir / name, recipe);
    EXPECT_EQ(ReadHeaderSize(dir / name), (ImageSize{37, 23}));
    const std::string file = test::TempDir::Read(dir / name);
    MemoryBytes bytes(file);
    ASSERT_NE(FormatOfBytes(bytes), nullptr);
    EXPECT_EQ(FormatOfBytes(bytes)->id, id);
    // Dropping "a." leaves the extension, so this asks about "PHOTO.jpg" and the like.
    ASSERT_NE(FormatOfName(std::string("PHOTO.") + (std::string(name).substr(2))), nullptr);
    EXPECT_EQ(FormatOfName(name)->id, id);
  }
  EXPECT_EQ(FormatOfName("notes.txt"), nullptr);
  // A name that is nothing but an extension is not a photo's.
  EXPECT_EQ(FormatOfName(".jpg"), nullptr);
}

// Which formats the installed libraries read and write: JPEG, GIF, PNG, WebP and TIFF always;
// HEIC and AVIF with libheif and its codecs, as on the machines ORV is built on.
TEST(PhotoFormatsTest, TheInstalledLibvipsReadsEveryFormatOfTheTable) {
  PhotoCodec& codec = ImagingCodec();
  std::string loads, saves;
  for (const PhotoFormat& format : PhotoFormats()) {
    loads += std::string(format.name) + (codec.CanLoad(format.id) ? " yes, " : " no, ");
    // EXPECT lets the loop go on past a missing format, so the recorded list is complete when the
    // test fails.
    EXPECT_TRUE(codec.CanLoad(format.id)) << format.name;
  }
  for (const OutputFormatInfo& format : OutputFormats()) {
    saves += std::string(format.name) + (codec.CanSave(format.id) ? " yes, " : " no, ");
    EXPECT_TRUE(codec.CanSave(format.id)) << format.name;
  }
  // Properties end up in the test report, which then shows what the libraries of that machine can
  // do.
  RecordProperty("loads", loads);
  RecordProperty("saves", saves);
}

// A kept extension keeps its capitals too. Photos in HEIC, TIFF and AVIF get a .jpg thumbnail
// instead, AVIF even though it is an output format, and only the last extension is replaced:
// "f.g.avif" becomes "tn_f.g.jpg".
TEST(PhotoFormatsTest, ThumbnailsKeepTheNameOfAFormatTheyAreWrittenIn) {
  const struct {
    const char* photo;
    const char* thumbnail;
  } cases[] = {
      {"a.JPG", "tn_a.JPG"},      {"b.gif", "tn_b.gif"},          {"c.png", "tn_c.png"},
      {"d.webp", "tn_d.webp"},    {"IMG_1.HEIC", "tn_IMG_1.jpg"}, {"e.tiff", "tn_e.jpg"},
      {"f.g.avif", "tn_f.g.jpg"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ThumbnailName(*FormatOfName(c.photo), "tn_", c.photo), c.thumbnail);
  // Names match whatever their case, and JPEG goes by both spellings; an unknown name gives no
  // format rather than a default.
  EXPECT_EQ(OutputFormatNamed("JPEG"), OutputFormat::Jpeg);
  EXPECT_EQ(OutputFormatNamed("jpg"), OutputFormat::Jpeg);
  EXPECT_EQ(OutputFormatNamed("avif"), OutputFormat::Avif);
  EXPECT_EQ(OutputFormatNamed("bmp"), std::nullopt);
}

// What the up-to-date check trusts: a file of every output format as the codec writes it ends
// whole, and the same file cut anywhere does not.
TEST(PhotoFormatsTest, EveryOutputFormatTellsAWholeFileFromACutOne) {
  test::TempDir dir;
  test::WritePhoto(dir / "photo.png", {300, 200});
  for (const OutputFormatInfo& format : OutputFormats()) {
    SCOPED_TRACE(format.name);
    const CodecOutput output{{300, 200}, 85, format.id};
    const Result<DecodedPhoto> made = ImagingCodec().Make(dir / "photo.png", {&output, 1}, {});
    ASSERT_TRUE(made) << made.reason();
    const std::string& whole = made->outputs[0].bytes;
    MemoryBytes all(whole);
    EXPECT_TRUE(format.endsWhole(all, whole.size()));
    // Near the start, in the middle and one byte short of the end. The outputs must be larger than
    // 400 bytes, or the first cut would be the whole file and the check would fail.
    for (const size_t size : {size_t{400}, whole.size() / 2, whole.size() - 1}) {
      const std::string cut = whole.substr(0, size);
      MemoryBytes part(cut);
      EXPECT_FALSE(format.endsWhole(part, cut.size())) << size << " of " << whole.size();
    }
  }
}

// High byte first, for values up to 0xFFFF: 65000 is 0xFDE8 and gives FD E8.
std::string Big16(unsigned v) {
  return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
}
std::string Big32(unsigned v) {
  return Big16(v >> 16) + Big16(v & 0xFFFF);
}
std::string Little16(unsigned v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
// Low byte first: 65000 gives E8 FD 00 00.
std::string Little32(unsigned v) {
  return Little16(v & 0xFFFF) + Little16(v >> 16);
}
// A box's size counts its own four bytes and the four of the type, hence the 8. The 12 bytes of an
// ispe make a size of 20. The type must be exactly four characters.
std::string Box(const std::string& type, const std::string& content) {
  return Big32(static_cast<unsigned>(8 + content.size())) + type + content;
}

// Headers that claim 65,000 x 65,000 pixels, followed by nothing worth decoding.
std::vector<std::pair<std::string, std::string>> Bombs() {
  // Must fit in 16 bits, since the JPEG and GIF headers hold no more.
  const unsigned side = 65000;
  const std::string garbage(4096, '\x55');
  const std::string full(4, '\0');  // version and flags of a full box
  const std::string ipco = Box("ipco", Box("ispe", full + Big32(side) + Big32(side)));
  // Ties item 1 to the first property in ipco, the ispe with the size; 0x81 is property 1 with the
  // essential bit set. With pitm naming item 1 as the primary one, a reader gets from the primary
  // item to its size.
  const std::string ipma =
      Box("ipma", full + Big32(1) + Big16(1) + std::string(1, '\x01') + std::string(1, '\x81'));
  const std::string meta =
      Box("meta", full + Box("pitm", full + Big16(1)) + Box("iprp", ipco + ipma));
  // Each format holds the size in its own way: 16 bits in JPEG and GIF, 32 bits in PNG, TIFF and
  // ispe, and in WebP three bytes holding the size less one, so 64,999 goes in as E7 FD 00.
  return {
      {"bomb.jpg", "\xFF\xD8\xFF\xC0" + Big16(17) + std::string(1, 8) + Big16(side) + Big16(side) +
                       std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10) + garbage},
      {"bomb.gif", "GIF89a" + Little16(side) + Little16(side) + garbage},
      {"bomb.png", "\x89PNG\r\n\x1A\n" + Big32(13) + "IHDR" + Big32(side) + Big32(side) +
                       std::string("\x08\x02\x00\x00\x00", 5) + Big32(0) + garbage},
      {"bomb.webp", "RIFF" + Little32(4096) + "WEBPVP8X" + Little32(10) + std::string(4, '\0') +
                        Little32(side - 1).substr(0, 3) + Little32(side - 1).substr(0, 3) +
                        garbage},
      {"bomb.tif", std::string("II*\0", 4) + Little32(8) + Little16(2) + Little16(256) +
                       Little16(4) + Little32(1) + Little32(side) + Little16(257) + Little16(4) +
                       Little32(1) + Little32(side) + Little32(0) + garbage},
      {"bomb.heic", Box("ftyp", "heic" + Big32(0) + "mif1heic") + meta + garbage},
  };
}

TEST(PhotoFormatsTest, ABombIsRefusedFromItsHeaderInEveryFormat) {
  test::TempDir dir;
  const CodecOutput thumbnail{{120, 120}, 85, OutputFormat::Jpeg};
  for (const auto& [name, bytes] : Bombs()) {
    SCOPED_TRACE(name);
    dir.Write(name, bytes);
    EXPECT_EQ(ReadHeaderSize(dir / name), (ImageSize{65000, 65000}));
    const Result<DecodedPhoto> made = ImagingCodec().Make(dir / name, {&thumbnail, 1}, {});
    ASSERT_FALSE(made);
    // The text shows that the size was the cause: a loader that failed on the filler would also
    // give no photo, but for another reason. 65,000 x 65,000 is 4,225 megapixels.
    EXPECT_EQ(made.reason(), "65000 × 65000 is over the 100-megapixel limit");
  }
}

// The primary item's number takes 4 bytes from version 1 of its box on: a box with 2 is no
// size (and, as the last box of the header, is not read past).
TEST(PhotoFormatsTest, AHeifPrimaryItemBoxTooShortForItsNumberGivesNoSize) {
  test::TempDir dir;
  const std::string full(4, '\0');
  const std::string version1("\x01\0\0\0", 4);
  const std::string ipco = Box("ipco", Box("ispe", full + Big32(640) + Big32(480)));
  const std::string ipma =
      Box("ipma", full + Big32(1) + Big16(1) + std::string(1, '\x01') + std::string(1, '\x81'));
  const std::string ftyp = Box("ftyp", "heic" + Big32(0) + "mif1heic");
  dir.Write("short.heic",
            ftyp + Box("meta", full + Box("iprp", ipco + ipma) + Box("pitm", version1 + Big16(1))));
  EXPECT_FALSE(ReadHeaderSize(dir / "short.heic"));
  // The same file but for the number's width, which shows that the two missing bytes alone made
  // the first one fail.
  dir.Write("whole.heic",
            ftyp + Box("meta", full + Box("iprp", ipco + ipma) + Box("pitm", version1 + Big32(1))));
  EXPECT_EQ(ReadHeaderSize(dir / "whole.heic"), (ImageSize{640, 480}));
}

TEST(PhotoFormatsTest, CutShortOrCorruptPhotosFailWithTheLoadersReason) {
  test::TempDir dir;
  const CodecOutput thumbnail{{120, 120}, 85, OutputFormat::Jpeg};
  for (const char* name : {"a.jpg", "a.gif", "a.png", "a.webp", "a.tif", "a.heic", "a.avif"}) {
    SCOPED_TRACE(name);
    test::PhotoRecipe recipe{300, 200};
    recipe.gif = std::string(name) == "a.gif";
    test::WritePhoto(dir / name, recipe);
    const std::string whole = test::TempDir::Read(dir / name);
    // The whole photo must work first, so that the failure below can only come from the cut.
    ASSERT_TRUE(ImagingCodec().Make(dir / name, {&thumbnail, 1}, {}));
    dir.Write(std::string("cut-") + name, whole.substr(0, whole.size() / 2));
    const Result<DecodedPhoto> cut =
        ImagingCodec().Make(dir / (std::string("cut-") + name), {&thumbnail, 1}, {});
    ASSERT_FALSE(cut);
    // The words are the loader's own and differ by format, so only their presence is checked.
    EXPECT_NE(cut.reason(), "");
  }
}

}  // namespace
}  // namespace orv
