/*
 * Reads a photo's facts (caption, camera, exposure, date, lens) from its raw EXIF, XMP and IPTC
 * blocks, and words exposure, aperture and focal length for display. ReadFacts takes EXIF first
 * and turns to XMP, then IPTC, only while the caption is empty. EXIF passes through TiffReader,
 * which checks bounds, Directory, which lists the usable entries, and ReadDirectory, which picks
 * facts by tag. Captions from all three blocks end in CleanText. Damaged data raises no error:
 * what cannot be read is left out or comes back empty or zero.
 */
#include "core/imaging/PhotoFacts.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "core/platform/Strings.h"

namespace orv {

namespace {

// An EXIF block is a little TIFF file: a byte order, an offset to the first directory, and
// directories of 12-byte entries whose values sit in the entry when they fit in 4 bytes and at
// an offset otherwise. Every read is checked against the block.
class TiffReader {
 public:
  // Offsets in the block count from the byte order mark, so a leading "Exif" prefix is removed
  // before anything is read. A block without a known mark, or shorter than the 8-byte header,
  // leaves the reader invalid.
  explicit TiffReader(std::string_view bytes) : b_(bytes) {
    if (b_.size() >= 6 && b_.substr(0, 6) == std::string_view("Exif\0\0", 6))
      b_.remove_prefix(6);
    if (b_.size() < 8)
      return;
    if (b_.substr(0, 4) == std::string_view("II*\0", 4))
      little_ = true;
    else if (b_.substr(0, 4) != std::string_view("MM\0*", 4))
      return;
    valid_ = true;
  }
  bool valid() const { return valid_; }
  std::optional<uint32_t> U16(uint64_t at) const {
    if (at + 2 > b_.size())
      return std::nullopt;
    const unsigned a = Byte(at), c = Byte(at + 1);
    // The bytes 01 02 give 0x0201 in a little-endian block and 0x0102 in a big-endian one.
    return little_ ? (a | (c << 8)) : ((a << 8) | c);
  }
  std::optional<uint32_t> U32(uint64_t at) const {
    const std::optional<uint32_t> first = U16(at);
    const std::optional<uint32_t> second = U16(at + 2);
    if (!first || !second)
      return std::nullopt;
    // The byte order also decides which 16-bit half is the high one.
    return little_ ? (*first | (*second << 16)) : ((*first << 16) | *second);
  }
  std::string_view Bytes(uint64_t at, uint64_t length) const {
    // Comparing with the bytes left, not with at + length, keeps a huge length from wrapping
    // round. Out of range gives an empty view, which Directory tells apart by its size.
    if (at > b_.size() || length > b_.size() - at)
      return {};
    return b_.substr(static_cast<size_t>(at), static_cast<size_t>(length));
  }

 private:
  unsigned Byte(uint64_t at) const { return static_cast<unsigned char>(b_[at]); }
  std::string_view b_;
  bool little_ = false;
  bool valid_ = false;
};

// One directory entry whose value Directory has checked to lie inside the block, so readers can go
// straight to `value`.
struct Entry {
  uint32_t tag = 0;
  uint32_t type = 0;
  uint32_t count = 0;
  uint64_t value = 0;  // where the value's bytes begin
  uint64_t length = 0;
};

// Bytes taken by one value of a TIFF type; 0 for an unknown type, which makes Directory skip the
// entry.
size_t TypeSize(uint32_t type) {
  switch (type) {
    case 1:  // BYTE
    case 2:  // ASCII
    case 6:  // SBYTE
    case 7:  // UNDEFINED
      return 1;
    case 3:  // SHORT
    case 8:  // SSHORT
      return 2;
    case 4:   // LONG
    case 9:   // SLONG
    case 11:  // FLOAT
      return 4;
    case 5:   // RATIONAL
    case 10:  // SRATIONAL
    case 12:  // DOUBLE
      return 8;
    default:
      return 0;
  }
}

// The entries of the directory at `offset`; no more than a directory could hold, and none
// whose value lies outside the block.
std::vector<Entry> Directory(const TiffReader& tiff, uint32_t offset) {
  std::vector<Entry> entries;
  const std::optional<uint32_t> count = tiff.U16(offset);
  if (!count)
    return entries;
  // The count comes from the block and may claim up to 65535 entries; the first one that cannot be
  // read whole ends the loop.
  for (uint32_t k = 0; k < *count; ++k) {
    const uint64_t at = uint64_t{offset} + 2 + uint64_t{k} * 12;
    const std::optional<uint32_t> tag = tiff.U16(at);
    const std::optional<uint32_t> type = tiff.U16(at + 2);
    const std::optional<uint32_t> n = tiff.U32(at + 4);
    const std::optional<uint32_t> pointer = tiff.U32(at + 8);
    if (!tag || !type || !n || !pointer)
      break;  // the directory runs past the block
    const size_t size = TypeSize(*type);
    // Skips just this entry: the ones after it sit at fixed 12-byte steps and can still be read.
    if (size == 0 || *n == 0)
      continue;
    // Widened to 64 bits first, since a 32-bit count times 8 can exceed 32 bits.
    const uint64_t length = uint64_t{*n} * size;
    // One SHORT takes 2 bytes and lies in the entry itself, at + 8; one RATIONAL takes 8 and lies
    // where the pointer says.
    Entry entry{*tag, *type, *n, length <= 4 ? at + 8 : uint64_t{*pointer}, length};
    if (tiff.Bytes(entry.value, entry.length).size() != length)
      continue;
    entries.push_back(entry);
  }
  return entries;
}

// Text kept as a fact: up to the first NUL, without white space around it, UTF-8 (text that is
// not is taken for windows-1252, as older cameras and editors wrote it), control characters
// dropped, and no longer than kMostFactBytes.
std::string CleanText(std::string_view raw) {
  const size_t nul = raw.find('\0');
  if (nul != std::string_view::npos)
    raw = raw.substr(0, nul);
  // Bounds the conversion work on a long value; the exact limit is applied to the converted text
  // below.
  if (raw.size() > kMostFactBytes * 4)
    raw = raw.substr(0, kMostFactBytes * 4);
  const std::string text = TextFromStoredBytes(raw);
  std::string out;
  for (size_t at = 0; at < text.size();) {
    // At least 1, so that the loop moves on whatever the helper returns.
    const size_t length = std::max<size_t>(1, Utf8SequenceLength(text, at));
    const unsigned char c = static_cast<unsigned char>(text[at]);
    // Tests the whole sequence before adding it, so the limit never splits a character.
    if (out.size() + length > kMostFactBytes)
      break;
    // Line breaks and tabs become spaces, so that words on separate lines do not run together.
    if (c == '\t' || c == '\n' || c == '\r')
      out += ' ';
    else if (c >= 0x20 && c != 0x7F)
      out.append(text, at, length);
    at += length;
  }
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos)
    return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::string Ascii(const TiffReader& tiff, const Entry& entry) {
  // Text is accepted as ASCII, UNDEFINED or BYTE; an entry of another type gives an empty string.
  if (entry.type != 2 && entry.type != 7 && entry.type != 1)
    return {};
  return CleanText(tiff.Bytes(entry.value, entry.length));
}

Rational RationalOf(const TiffReader& tiff, const Entry& entry) {
  if (entry.type != 5 && entry.type != 10)
    return {};
  // The numerator comes first and the denominator 4 bytes later; of several values only the first
  // is read.
  const std::optional<uint32_t> num = tiff.U32(entry.value);
  const std::optional<uint32_t> den = tiff.U32(entry.value + 4);
  // A negative signed value is no exposure, aperture or focal length.
  if (!num || !den || (entry.type == 10 && ((*num | *den) & 0x80000000u) != 0))
    return {};
  return Rational{*num, *den};
}

// The first SHORT or LONG of an entry. Another type gives 0, which for the EXIF pointer means
// there is no directory to follow.
uint32_t Integer(const TiffReader& tiff, const Entry& entry) {
  if (entry.type == 3)
    return tiff.U16(entry.value).value_or(0);
  if (entry.type == 4)
    return tiff.U32(entry.value).value_or(0);
  return 0;
}

// Reads exactly `n` digits at `at` and checks the range, ends included. `value` may hold a partial
// number after a failure, so use it only when this returns true.
bool Digits(std::string_view s, size_t at, size_t n, int low, int high, int& value) {
  if (at + n > s.size())
    return false;
  value = 0;
  for (size_t k = 0; k < n; ++k) {
    const char c = s[at + k];
    if (c < '0' || c > '9')
      return false;
    value = value * 10 + (c - '0');
  }
  return value >= low && value <= high;
}

// "2024:05:01 14:03:22" gives "2024-05-01T14:03:22"; a date that is not one (the all-zero
// date some cameras write without a clock) gives nothing.
std::string DateText(std::string_view raw) {
  int year, month, day, hour, minute, second;
  // The length test comes first because the separators are indexed directly. Year, month and day
  // start at 1, which rejects an all-zero date, and second 60 admits a leap second. Both date
  // separators must match, and bytes after the 19th, such as a closing NUL, are ignored.
  if (raw.size() < 19 || !Digits(raw, 0, 4, 1, 9999, year) || !Digits(raw, 5, 2, 1, 12, month) ||
      !Digits(raw, 8, 2, 1, 31, day) || !Digits(raw, 11, 2, 0, 23, hour) ||
      !Digits(raw, 14, 2, 0, 59, minute) || !Digits(raw, 17, 2, 0, 60, second) ||
      raw[4] != raw[7] || (raw[4] != ':' && raw[4] != '-') || (raw[10] != ' ' && raw[10] != 'T') ||
      raw[13] != ':' || raw[16] != ':') {
    return {};
  }
  char text[24];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute,
                second);
  return text;
}

// "+02:00" as it stands, or nothing for anything else.
std::string OffsetText(std::string_view raw) {
  int hours, minutes;
  // Only the first six bytes count, so a closing NUL does no harm; a missing sign or colon gives
  // nothing.
  if (raw.size() < 6 || (raw[0] != '+' && raw[0] != '-') || !Digits(raw, 1, 2, 0, 14, hours) ||
      raw[3] != ':' || !Digits(raw, 4, 2, 0, 59, minutes))
    return {};
  return std::string(raw.substr(0, 6));
}

// Handles both directories, with `exifDirectory` choosing which tags are looked for. `exifOffset`
// is written only in the first directory's pass. When a tag is repeated, the later entry replaces
// the earlier one.
void ReadDirectory(const TiffReader& tiff, uint32_t offset, bool exifDirectory, PhotoFacts& facts,
                   uint32_t& exifOffset) {
  for (const Entry& e : Directory(tiff, offset)) {
    if (!exifDirectory) {
      switch (e.tag) {
        case 0x010E:
          facts.caption = Ascii(tiff, e);
          break;
        case 0x010F:
          facts.make = Ascii(tiff, e);
          break;
        case 0x0110:
          facts.model = Ascii(tiff, e);
          break;
        case 0x8769:
          exifOffset = Integer(tiff, e);
          break;
        default:
          break;
      }
      continue;
    }
    switch (e.tag) {
      case 0x829A:
        facts.exposureTime = RationalOf(tiff, e);
        break;
      case 0x829D:
        facts.fNumber = RationalOf(tiff, e);
        break;
      case 0x8827:
        facts.iso = Integer(tiff, e);
        break;
      case 0x9003:
        facts.dateTaken = DateText(tiff.Bytes(e.value, e.length));
        break;
      case 0x9011:
        facts.timeOffset = OffsetText(tiff.Bytes(e.value, e.length));
        break;
      case 0x920A:
        facts.focalLength = RationalOf(tiff, e);
        break;
      case 0xA434:
        facts.lens = Ascii(tiff, e);
        break;
      default:
        break;
    }
  }
}

// The text of XML character data: the five named references and numeric ones decoded, a
// reference that does not read kept as it stands.
std::string XmlText(std::string_view raw) {
  std::string out;
  for (size_t at = 0; at < raw.size(); ++at) {
    if (raw[at] != '&') {
      out += raw[at];
      continue;
    }
    const size_t end = raw.find(';', at);
    // The longest reference to a code point without leading zeros, such as "&#x10FFFF;", has its
    // semicolon 9 bytes after the ampersand. With none within 10 bytes, the ampersand is plain
    // text and the loop copies what follows.
    if (end == std::string_view::npos || end - at > 10) {
      out += '&';
      continue;
    }
    const std::string_view name = raw.substr(at + 1, end - at - 1);
    uint32_t code = 0;
    if (name == "amp")
      code = '&';
    else if (name == "lt")
      code = '<';
    else if (name == "gt")
      code = '>';
    else if (name == "quot")
      code = '"';
    else if (name == "apos")
      code = '\'';
    else if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      // Stopping once the code passes 0x10FFFF keeps a long run of digits from overflowing 32
      // bits. "#xE9" gives 14 * 16 + 9 = 233.
      for (size_t k = hex ? 2 : 1; k < name.size() && code <= 0x10FFFF; ++k) {
        const char c = name[k];
        int digit = -1;
        if (c >= '0' && c <= '9')
          digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
          digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
          digit = c - 'A' + 10;
        if (digit < 0) {
          // 0 marks a reference that does not read, so "&#0;" is kept as written too.
          code = 0;
          break;
        }
        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
      }
      // Surrogates and codes past the end of Unicode have no valid UTF-8 form.
      if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0;
    }
    if (code == 0) {
      out += '&';
      continue;
    }
    // Writes the code as one to four UTF-8 bytes: 233 takes two, 0xC0 | 3 = 0xC3 and 0x80 | 0x29 =
    // 0xA9.
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
    // Lands on the semicolon, which the loop's increment then passes. Decoded text is not read
    // again, so "&amp;lt;" gives "&lt;" and not "<".
    at = end;
  }
  return out;
}

}  // namespace

void ReadExifFacts(std::string_view exif, PhotoFacts& facts) {
  if (exif.size() > kMostMetadataBytes)
    exif = exif.substr(0, kMostMetadataBytes);
  const TiffReader tiff(exif);
  if (!tiff.valid())
    return;
  // The header's last 4 bytes hold the offset of the first directory.
  const std::optional<uint32_t> first = tiff.U32(4);
  if (!first)
    return;
  uint32_t exifOffset = 0;
  ReadDirectory(tiff, *first, false, facts, exifOffset);
  // Only the one pointer is followed, so offsets that point back cannot loop.
  if (exifOffset != 0)
    ReadDirectory(tiff, exifOffset, true, facts, exifOffset);
}

// Searches the packet as text instead of parsing the XML, so only the usual "dc:" and "rdf:"
// prefixes are recognised. The element form is tried first, then the attribute.
std::string XmpDescription(std::string_view xmp) {
  if (xmp.size() > kMostMetadataBytes)
    xmp = xmp.substr(0, kMostMetadataBytes);
  const size_t element = xmp.find("<dc:description");
  if (element != std::string_view::npos) {
    const size_t open = xmp.find('>', element);
    const size_t close = xmp.find("</dc:description>", element);
    // A slash just before the bracket means an empty, self-closed element, which has no body to
    // read.
    if (open != std::string_view::npos && close != std::string_view::npos && open < close &&
        xmp[open - 1] != '/') {
      const std::string_view body = xmp.substr(open + 1, close - open - 1);
      // A language alternative: the default language's item, else the first.
      std::string_view chosen;
      bool any = false;
      for (size_t at = body.find("<rdf:li"); at != std::string_view::npos;
           at = body.find("<rdf:li", at + 1)) {
        const size_t start = body.find('>', at);
        const size_t end = body.find("</rdf:li>", at);
        // An item cut short ends the search, but a first item already found is still used.
        if (start == std::string_view::npos || end == std::string_view::npos || end < start)
          break;
        const std::string_view tag = body.substr(at, start - at);
        const std::string_view text = body.substr(start + 1, end - start - 1);
        // With a French item followed by an "x-default" one, the second is returned; without a
        // default, the French one is.
        if (tag.find("x-default") != std::string_view::npos)
          return CleanText(XmlText(text));
        if (!any) {
          chosen = text;
          any = true;
        }
      }
      if (any)
        return CleanText(XmlText(chosen));
      // A body without list items is taken as the caption only when it holds no other markup.
      if (body.find('<') == std::string_view::npos)
        return CleanText(XmlText(body));
    }
  }
  // The short form, an attribute of the description element.
  for (const char quote : {'"', '\''}) {
    const std::string attribute = std::string("dc:description=") + quote;
    const size_t at = xmp.find(attribute);
    if (at == std::string_view::npos)
      continue;
    const size_t start = at + attribute.size();
    // Ends at the same kind of quote that opened the value, so the other kind may appear inside
    // it.
    const size_t end = xmp.find(quote, start);
    if (end != std::string_view::npos)
      return CleanText(XmlText(xmp.substr(start, end - start)));
  }
  return {};
}

// Takes either bare IPTC datasets or the Photoshop wrapper around them. Numbers in both are
// big-endian.
std::string IptcCaption(std::string_view iptc) {
  if (iptc.size() > kMostMetadataBytes)
    iptc = iptc.substr(0, kMostMetadataBytes);
  // Neither this nor u32 checks bounds: the caller must first make sure that 2 or 4 bytes lie at
  // `at`.
  const auto u16 = [](std::string_view b, size_t at) {
    return (static_cast<unsigned>(static_cast<unsigned char>(b[at])) << 8) |
           static_cast<unsigned char>(b[at + 1]);
  };
  const auto u32 = [&u16](std::string_view b, size_t at) {
    return (static_cast<uint32_t>(u16(b, at)) << 16) | u16(b, at + 2);
  };
  // Inside Photoshop's image resources, the IPTC datasets are resource 0x0404.
  const std::string_view photoshop("Photoshop 3.0\0", 14);
  if (iptc.substr(0, photoshop.size()) == photoshop) {
    std::string_view found;
    size_t at = photoshop.size();
    // 12 bytes is the smallest resource: a 4-byte signature, a 2-byte id, an empty name padded to
    // 2 and a 4-byte size.
    while (at + 12 <= iptc.size() && iptc.substr(at, 4) == "8BIM") {
      const unsigned id = u16(iptc, at + 4);
      // A Pascal-string name, padded to an even length with its length byte.
      const size_t nameLength = static_cast<unsigned char>(iptc[at + 6]);
      // Rounds the length byte plus name up to an even number: a name of 0 takes 2 bytes, of 3
      // takes 4, of 4 takes 6.
      size_t sizeAt = at + 6 + ((nameLength + 2) & ~size_t{1});
      if (sizeAt + 4 > iptc.size())
        break;
      const size_t size = u32(iptc, sizeAt);
      const size_t data = sizeAt + 4;
      if (size > iptc.size() - data)
        break;
      if (id == 0x0404) {
        found = iptc.substr(data, size);
        break;
      }
      // The data is padded to an even length as well: 5 bytes take up 6.
      at = data + ((size + 1) & ~size_t{1});
    }
    // Empty when the resource was not found, so the loop below does not run and the caption is
    // empty.
    iptc = found;
  }
  bool utf8 = false;
  std::string_view caption;
  // A dataset is the marker 0x1C, a record number, a dataset number, a 2-byte length and the
  // value. Any other byte where a marker is due ends the list.
  for (size_t at = 0; at + 5 <= iptc.size() && iptc[at] == 0x1C;) {
    const unsigned record = static_cast<unsigned char>(iptc[at + 1]);
    const unsigned dataset = static_cast<unsigned char>(iptc[at + 2]);
    size_t length = u16(iptc, at + 3);
    size_t data = at + 5;
    if ((length & 0x8000) != 0) {
      // An extended length: the count of the bytes that hold it, then the length.
      const size_t bytes = length & 0x7FFF;
      if (bytes > 4 || data + bytes > iptc.size())
        break;
      // 0x8004 followed by 00 01 00 00 gives a length of 65536.
      length = 0;
      for (size_t k = 0; k < bytes; ++k)
        length = (length << 8) | static_cast<unsigned char>(iptc[data + k]);
      data += bytes;
    }
    // `data` cannot be past the end here, by the loop condition and the check on extended lengths,
    // so the subtraction does not wrap.
    if (length > iptc.size() - data)
      break;
    const std::string_view value = iptc.substr(data, length);
    // Dataset 1:90 names the character set, and this escape sequence announces UTF-8. For the
    // caption, 2:120, the first one that is not empty wins.
    if (record == 1 && dataset == 90)
      utf8 = value == "\x1B%G";
    else if (record == 2 && dataset == 120 && caption.empty())
      caption = value;
    at = data + length;
  }
  // Text declared as UTF-8 that is not valid is dropped here, before CleanText could take it for
  // windows-1252.
  if (utf8 && !IsValidUtf8(caption))
    return {};
  return CleanText(caption);
}

void ReadFacts(const PhotoMetadata& metadata, PhotoFacts& facts) {
  ReadExifFacts(metadata.exif, facts);
  // An EXIF caption of nothing but spaces was cleaned to an empty string, so it too gives way to
  // XMP.
  if (facts.caption.empty())
    facts.caption = XmpDescription(metadata.xmp);
  if (facts.caption.empty())
    facts.caption = IptcCaption(metadata.iptc);
}

std::string ExposureText(Rational exposure) {
  if (!exposure.known())
    return {};
  char text[32];
  const double seconds = exposure.value();
  // Times under a second are worded as a fraction: 10/2500 is 0.004 s and gives "1/250". Others
  // are plain seconds, so 5/2 gives "2.5". The test for a time above 0 also keeps the division
  // from dividing by zero.
  if (seconds > 0 && seconds < 1 && exposure.num != 0) {
    std::snprintf(text, sizeof text, "1/%.0f", 1.0 / seconds);
  } else {
    std::snprintf(text, sizeof text, "%g", seconds);
  }
  return text;
}

std::string FNumberText(Rational fNumber) {
  if (!fNumber.known() || fNumber.num == 0)
    return {};
  char text[32];
  std::snprintf(text, sizeof text, "f/%.1f", fNumber.value());
  std::string out = text;
  // Drops a zero decimal: 28/10 stays "f/2.8", while 80/10 goes from "f/8.0" to "f/8".
  if (out.size() > 2 && out.compare(out.size() - 2, 2, ".0") == 0)
    out.resize(out.size() - 2);
  return out;
}

std::string FocalLengthText(Rational focalLength) {
  if (!focalLength.known() || focalLength.num == 0)
    return {};
  char text[32];
  // %g leaves out trailing zeros: 50/1 gives "50 mm" and 185/10 gives "18.5 mm".
  std::snprintf(text, sizeof text, "%g mm", focalLength.value());
  return text;
}

}  // namespace orv
