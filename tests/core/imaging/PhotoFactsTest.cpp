/*
 * Builds small metadata blocks in memory and checks the facts read out of them, so no photo file
 * is needed. EXIF blocks come from Camera or a bare ExifBuilder and go through ReadExifFacts; XMP
 * and IPTC text goes through its own reader first, then through ReadFacts, which picks the caption
 * among the sources. One test damages a good block at fixed offsets, so it depends on the entries
 * Camera writes and on their order.
 */
#include "core/imaging/PhotoFacts.h"

#include <gtest/gtest.h>

#include <string>

#include "support/ExifBuilder.h"

namespace orv {
namespace {

using test::ExifBuilder;

// First argument of the ExifBuilder calls: which directory an entry goes into.
constexpr bool kIfd0 = false;
constexpr bool kExif = true;

// The caption ends in two spaces so that the tests see them trimmed. Keep the three entries of the
// first directory and the caption as the first of them: the damaged-block test counts on the EXIF
// pointer being the fourth entry, at 8 + 2 + 3 * 12 = 46, with its value 8 bytes on, at 54.
ExifBuilder Camera(bool little) {
  ExifBuilder exif(little);
  exif.Text(kIfd0, 0x010E, "Harbour at dawn  ")
      .Text(kIfd0, 0x010F, "Maker")
      .Text(kIfd0, 0x0110, "Model 7")
      .RationalValue(kExif, 0x829A, 1, 250)
      .RationalValue(kExif, 0x829D, 28, 10)
      .Short(kExif, 0x8827, 400)
      .Text(kExif, 0x9003, "2024:05:01 14:03:22")
      .Text(kExif, 0x9011, "+02:00")
      .RationalValue(kExif, 0x920A, 35, 1)
      .Text(kExif, 0xA434, "Lens 35mm F1.8");
  return exif;
}

TEST(PhotoFactsTest, ReadsEveryFactInEitherByteOrder) {
  for (const bool little : {true, false}) {
    SCOPED_TRACE(little ? "little-endian" : "big-endian");
    PhotoFacts facts;
    ReadExifFacts(Camera(little).Build(little), facts);
    EXPECT_EQ(facts.caption, "Harbour at dawn");
    EXPECT_EQ(facts.make, "Maker");
    EXPECT_EQ(facts.model, "Model 7");
    EXPECT_EQ(facts.lens, "Lens 35mm F1.8");
    EXPECT_EQ(facts.dateTaken, "2024-05-01T14:03:22");
    EXPECT_EQ(facts.timeOffset, "+02:00");
    EXPECT_EQ(facts.exposureTime, (Rational{1, 250}));
    EXPECT_EQ(facts.fNumber, (Rational{28, 10}));
    EXPECT_EQ(facts.focalLength, (Rational{35, 1}));
    EXPECT_EQ(facts.iso, 400u);
    EXPECT_EQ(ExposureText(facts.exposureTime), "1/250");
    EXPECT_EQ(FNumberText(facts.fNumber), "f/2.8");
    EXPECT_EQ(FocalLengthText(facts.focalLength), "35 mm");
  }
  // 5/2 is over a second, so it reads as a decimal, not as a fraction like 1/250; f/8 carries no
  // ".0".
  EXPECT_EQ(ExposureText({5, 2}), "2.5");
  EXPECT_EQ(FNumberText({8, 1}), "f/8");
}

TEST(PhotoFactsTest, ADateThatIsNoDateAndTextThatIsNotUtf8) {
  PhotoFacts facts;
  ExifBuilder exif;
  // A lone E9 byte is not valid UTF-8. It is taken as the Latin-1 é and comes out as the two bytes
  // C3 A9.
  exif.Text(kIfd0, 0x010E, "Caf\xE9")
      .Text(kExif, 0x9003, "0000:00:00 00:00:00")
      .Text(kExif, 0x9011, "junk!!");
  ReadExifFacts(exif.Build(), facts);
  EXPECT_EQ(facts.caption, "Caf\xC3\xA9");
  EXPECT_EQ(facts.dateTaken, "");
  EXPECT_EQ(facts.timeOffset, "");
}

// Blocks that lie: each must be read without a crash, a hang or a read outside the block, and
// give no fact it does not really hold.
TEST(PhotoFactsTest, ABlockThatLiesYieldsNoFalseFact) {
  const std::string good = Camera(true).Build(false);
  // Used only for its U16 and U32, which give the bytes to lay over the good block.
  const ExifBuilder order;
  // Offsets within the block: the first directory's entry count at 8, the caption's entry
  // (the first) after it, its count at 14 and its value's offset at 18.
  const auto changed = [&](size_t at, const std::string& bytes) {
    // As many bytes are replaced as are put in, so the block keeps its length and the other
    // offsets stay true.
    std::string out = good;
    out.replace(at, bytes.size(), bytes);
    return out;
  };
  // The EXIF pointer is the first directory's last entry: its value points back at the first
  // directory.
  const size_t pointer = 8 + 2 + 3 * 12 + 8;
  struct Case {
    const char* what;
    std::string bytes;
    bool keepsCamera;  // the camera's make is still read, truly
    bool keepsExif;    // and the EXIF directory's facts
    const char* caption = "";
  };
  // Damage to one entry costs only that entry: with the caption's offset or length out of range,
  // the make and the EXIF facts are still read. A count of 0xFFFF still gives the entries that are
  // really there. The cut at 20 bytes falls inside the first 12-byte entry, which starts at 10.
  const Case cases[] = {
      {"empty", "", false, false},
      {"header only", good.substr(0, 8), false, false},
      {"cut in the directory", good.substr(0, 20), false, false},
      {"not TIFF", "XX*\0 and some more bytes of nothing", false, false},
      {"first directory is the header", changed(4, order.U32(0)), false, false},
      {"first directory beyond the block", changed(4, order.U32(0xFFFFFF00)), false, false},
      {"entry count beyond the block", changed(8, order.U16(0xFFFF)), true, true,
       "Harbour at dawn"},
      {"value offset beyond the block", changed(18, order.U32(0xFFFFFFF0)), true, true},
      {"value length beyond the block", changed(14, order.U32(0x7FFFFFFF)), true, true},
      {"EXIF pointer back to the first directory", changed(pointer, order.U32(8)), true, false,
       "Harbour at dawn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhotoFacts facts;
    ReadExifFacts(c.bytes, facts);
    EXPECT_EQ(facts.caption, c.caption);
    EXPECT_EQ(facts.make, c.keepsCamera ? "Maker" : "");
    EXPECT_EQ(facts.iso, c.keepsExif ? 400u : 0u);
    EXPECT_EQ(facts.dateTaken, c.keepsExif ? "2024-05-01T14:03:22" : "");
  }
}

TEST(PhotoFactsTest, CaptionFromExifThenXmpThenIptc) {
  const std::string xmp =
      "<x:xmpmeta><rdf:RDF><rdf:Description><dc:description><rdf:Alt>"
      "<rdf:li xml:lang=\"de\">Hafen</rdf:li>"
      "<rdf:li xml:lang=\"x-default\">Harbour &amp; boats &#x263A;</rdf:li>"
      "</rdf:Alt></dc:description></rdf:Description></rdf:RDF></x:xmpmeta>";
  // The x-default text wins although the German one comes first, and both the named and the
  // numeric entity are decoded.
  EXPECT_EQ(XmpDescription(xmp), "Harbour & boats \xE2\x98\xBA");
  // The short form of RDF, with the description as an attribute instead of an element.
  EXPECT_EQ(XmpDescription("<rdf:Description dc:description=\"Short &lt;form&gt;\"/>"),
            "Short <form>");
  EXPECT_EQ(XmpDescription("<dc:description/><dc:title>x</dc:title>"), "");

  // Caption/Abstract (2:120) after the UTF-8 marker (1:90), bare and in Photoshop's resources.
  const std::string iim = std::string("\x1C\x01\x5A\x00\x03\x1B%G", 8) +
                          std::string("\x1C\x02\x78\x00\x06Gr\xC3\xBC\xC3\x9F", 11);
  EXPECT_EQ(IptcCaption(iim), "Gr\xC3\xBC\xC3\x9F");
  // The resource's length takes four bytes, big-endian. Three are written as zero and the last
  // holds iim's 8 + 11 = 19, so iim must stay under 256 bytes.
  const std::string resources =
      std::string("Photoshop 3.0\0", 14) + "8BIM" + std::string("\x04\x04\x00\x00", 4) +
      std::string("\x00\x00\x00", 3) + static_cast<char>(iim.size()) + iim;
  EXPECT_EQ(IptcCaption(resources), "Gr\xC3\xBC\xC3\x9F");
  // The length field claims data, but the block ends right after it.
  EXPECT_EQ(IptcCaption(std::string("\x1C\x02\x78\xFF\xFF", 5)), "");

  PhotoMetadata metadata;
  metadata.xmp = xmp;
  metadata.iptc = iim;
  PhotoFacts facts;
  ReadFacts(metadata, facts);
  EXPECT_EQ(facts.caption, "Harbour & boats \xE2\x98\xBA");
  metadata.xmp.clear();
  // Start from empty facts, or the caption of the read before could pass for this one's.
  facts = {};
  ReadFacts(metadata, facts);
  EXPECT_EQ(facts.caption, "Gr\xC3\xBC\xC3\x9F");
  metadata.exif = Camera(true).Build();
  facts = {};
  ReadFacts(metadata, facts);
  EXPECT_EQ(facts.caption, "Harbour at dawn");
}

}  // namespace
}  // namespace orv
