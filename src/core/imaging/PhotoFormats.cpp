/*
 * Ties each photo format to its suffixes, signature test, header readers and loader in one
 * constant table, and each output format to its saver and its end-of-file check in a second.
 * Lookups scan these tables from the top and hand out pointers or references into them, which stay
 * valid for the whole run. A file's header is read by what its first bytes say: FormatOfBytes
 * picks the row, and that row's function does the reading, whatever the file is called. The rest
 * is arithmetic on sizes: how far a decoder may shrink a photo, and what size fits a box.
 */
#include "core/imaging/PhotoFormats.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/platform/FileSystem.h"
#include "core/platform/Strings.h"

namespace orv {

namespace {

// The table rows keep spans into these arrays, so they need static storage. Suffixes include their
// dot.
constexpr std::string_view kJpegSuffixes[] = {".jpg", ".jpeg"};
constexpr std::string_view kGifSuffixes[] = {".gif"};
constexpr std::string_view kPngSuffixes[] = {".png"};
constexpr std::string_view kWebpSuffixes[] = {".webp"};
constexpr std::string_view kTiffSuffixes[] = {".tif", ".tiff"};
constexpr std::string_view kHeicSuffixes[] = {".heic", ".heif"};
constexpr std::string_view kAvifSuffixes[] = {".avif"};

bool Begins(ByteSource& bytes, std::string_view signature) {
  // A source with too few bytes returns a shorter view, which compares unequal, so short files
  // need no test of their own.
  return bytes.Read(0, signature.size()) == signature;
}

bool IsJpeg(ByteSource& b) {
  return Begins(b, "\xFF\xD8\xFF");
}
bool IsGif(ByteSource& b) {
  return Begins(b, "GIF87a") || Begins(b, "GIF89a");
}
bool IsPng(ByteSource& b) {
  return Begins(b, "\x89PNG\r\n\x1A\n");
}
bool IsWebp(ByteSource& b) {
  // Bytes 4 to 7 hold the RIFF length, which differs from file to file and is left out of the
  // comparison.
  const std::string_view head = b.Read(0, 12);
  return head.size() == 12 && head.substr(0, 4) == "RIFF" && head.substr(8, 4) == "WEBP";
}
bool IsTiff(ByteSource& b) {
  // The explicit length 4 keeps the NUL in the signature. Without it the views would end at the
  // NUL, and any file starting with "MM" would match.
  return Begins(b, std::string_view("II*\0", 4)) || Begins(b, std::string_view("MM\0*", 4));
}
// The major brand says which codec the file was written for.
bool IsAvif(ByteSource& b) {
  const std::string brand = HeifBrand(b);
  return brand == "avif" || brand == "avis";
}
bool IsHeic(ByteSource& b) {
  // HeifBrand gives an empty string for bytes without an ftyp box, which equals none of these. The
  // general brands mif1 and msf1 count as HEIC; the AVIF row has the same header reader and
  // loader.
  const std::string brand = HeifBrand(b);
  return brand == "heic" || brand == "heix" || brand == "heim" || brand == "heis" ||
         brand == "hevc" || brand == "hevx" || brand == "mif1" || brand == "msf1";
}

// Order matters: FormatOfBytes and FormatOfName return the first row that matches, and FormatInfo
// falls back to row 0, so JPEG has to stay first.
constexpr PhotoFormat kPhotoFormats[] = {
    {PhotoFormatId::Jpeg, "JPEG", kJpegSuffixes, JpegHeaderSize, ReadJpegHeader, IsJpeg,
     "VipsForeignLoadJpegSource", OutputFormat::Jpeg, 3, true},
    {PhotoFormatId::Gif, "GIF", kGifSuffixes, GifHeaderSize, ReadGifHeader, IsGif,
     "VipsForeignLoadNsgifSource", OutputFormat::Gif, 6, false},
    {PhotoFormatId::Png, "PNG", kPngSuffixes, PngHeaderSize, ReadPngHeader, IsPng,
     "VipsForeignLoadPngSource", OutputFormat::Png, 8, false},
    {PhotoFormatId::Webp, "WebP", kWebpSuffixes, WebpHeaderSize, ReadWebpHeader, IsWebp,
     "VipsForeignLoadWebpSource", OutputFormat::Webp, 4, true},
    {PhotoFormatId::Tiff, "TIFF", kTiffSuffixes, TiffHeaderSize, ReadTiffHeader, IsTiff,
     "VipsForeignLoadTiffSource", OutputFormat::Jpeg, 8, false},
    {PhotoFormatId::Heic, "HEIC", kHeicSuffixes, HeifHeaderSize, ReadHeifHeader, IsHeic,
     "VipsForeignLoadHeifSource", OutputFormat::Jpeg, 8, false},
    {PhotoFormatId::Avif, "AVIF", kAvifSuffixes, HeifHeaderSize, ReadHeifHeader, IsAvif,
     "VipsForeignLoadHeifSource", OutputFormat::Jpeg, 8, false},
};

// Needs at least 4 bytes in `b`. The step through unsigned char stops a byte such as 0xFF from
// being sign-extended over the higher ones.
uint32_t LittleEndian32(std::string_view b) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[0])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[3])) << 24;
}
// Takes as many bytes as the view holds, up to 8; beyond that the first ones are shifted out. The
// bytes 00 00 01 00 give 256.
uint64_t BigEndian(std::string_view b) {
  uint64_t value = 0;
  for (const char c : b)
    value = value << 8 | static_cast<unsigned char>(c);
  return value;
}

// The encoders ORV writes with end each file with its format's own last bytes, and a file cut
// anywhere lacks them.
bool EndsWith(ByteSource& bytes, uint64_t fileSize, std::string_view tail) {
  // The size test comes first because the subtraction would wrap around for a file shorter than
  // its tail.
  return fileSize >= tail.size() && bytes.Read(fileSize - tail.size(), tail.size()) == tail;
}
bool JpegEndsWhole(ByteSource& b, uint64_t size) {
  return EndsWith(b, size, "\xFF\xD9");
}
bool GifEndsWhole(ByteSource& b, uint64_t size) {
  return EndsWith(b, size, ";");
}
bool PngEndsWhole(ByteSource& b, uint64_t size) {
  // An empty IEND chunk: a length of zero, the type and its checksum. The length 12 is spelled out
  // because the literal starts with NULs.
  return EndsWith(b, size, std::string_view("\0\0\0\0IEND\xAE\x42\x60\x82", 12));
}
// The RIFF header gives the length of all that follows it.
bool WebpEndsWhole(ByteSource& b, uint64_t size) {
  const std::string_view head = b.Read(4, 4);
  // The sum is made in 64 bits so that a length near the 32-bit limit cannot wrap. A file of 1000
  // bytes records 992; extra bytes after the end are accepted.
  return head.size() == 4 && uint64_t{LittleEndian32(head)} + 8 <= size;
}
// The top-level boxes of the container, each of the length its header gives, fill the file.
bool HeifEndsWhole(ByteSource& b, uint64_t size) {
  uint64_t at = 0;
  for (int boxes = 0; at < size && boxes < 1000; ++boxes) {
    const std::string_view head = b.Read(at, 16);
    if (head.size() < 8)
      return false;
    uint64_t length = BigEndian(head.substr(0, 4));
    if (length == 0)
      return true;  // the last box runs to the end of the file
    // A 32-bit length of 1 says that the real length follows the type as 64 bits, so the header
    // must then have 16 bytes.
    if (length == 1) {
      if (head.size() < 16)
        return false;
      length = BigEndian(head.substr(8, 8));
    }
    // A box under 8 bytes could not hold its own header. Comparing with what is left, rather than
    // adding to `at`, avoids an overflow from a huge length.
    if (length < 8 || length > size - at)
      return false;
    at += length;
  }
  // Also false when the loop stopped at its limit of 1000 boxes before reaching the end.
  return at == size;
}

// As in the photo table, row 0 is the fallback of FormatInfo. `readAs` is what ThumbnailName
// compares to tell whether a thumbnail stays in the photo's own format.
constexpr OutputFormatInfo kOutputFormats[] = {
    {OutputFormat::Jpeg, "JPEG", ".jpg", "jpegsave_buffer", PhotoFormatId::Jpeg, true, false,
     JpegEndsWhole},
    {OutputFormat::Gif, "GIF", ".gif", "gifsave_buffer", PhotoFormatId::Gif, false, true,
     GifEndsWhole},
    {OutputFormat::Png, "PNG", ".png", "pngsave_buffer", PhotoFormatId::Png, false, true,
     PngEndsWhole},
    {OutputFormat::Webp, "WebP", ".webp", "webpsave_buffer", PhotoFormatId::Webp, true, true,
     WebpEndsWhole},
    {OutputFormat::Avif, "AVIF", ".avif", "heifsave_buffer", PhotoFormatId::Avif, true, true,
     HeifEndsWhole},
};

// How many times the photo is larger than the box on its tighter side (1 for a smaller photo).
double ShrinkFactor(ImageSize stored, ImageSize box, bool swapped) {
  // The box is meant for the upright photo while `stored` may lie on its side, so the box is
  // turned instead. 6000x4000 for a 1500x2000 box, swapped, compares with 2000x1500 and gives 3. A
  // box side of 0 counts as 1, which avoids a division by zero.
  const int boxWidth = swapped ? box.height : box.width;
  const int boxHeight = swapped ? box.width : box.height;
  return std::max({1.0, static_cast<double>(stored.width) / std::max(1, boxWidth),
                   static_cast<double>(stored.height) / std::max(1, boxHeight)});
}

}  // namespace

std::span<const PhotoFormat> PhotoFormats() {
  return kPhotoFormats;
}

std::span<const OutputFormatInfo> OutputFormats() {
  return kOutputFormats;
}

const PhotoFormat& FormatInfo(PhotoFormatId id) {
  for (const PhotoFormat& format : kPhotoFormats) {
    if (format.id == id)
      return format;
  }
  // An id without a row gets the JPEG row, so the reference is valid for any id.
  return kPhotoFormats[0];
}

const OutputFormatInfo& FormatInfo(OutputFormat id) {
  for (const OutputFormatInfo& format : kOutputFormats) {
    if (format.id == id)
      return format;
  }
  return kOutputFormats[0];
}

const PhotoFormat* FormatOfName(std::string_view name) {
  for (const PhotoFormat& format : kPhotoFormats) {
    for (std::string_view suffix : format.suffixes) {
      // The name must be longer than the suffix: ".jpg" alone is not taken for a photo.
      if (name.size() > suffix.size() &&
          EqualsNoCase(name.substr(name.size() - suffix.size()), suffix))
        return &format;
    }
  }
  return nullptr;
}

const PhotoFormat* FormatOfBytes(ByteSource& bytes) {
  for (const PhotoFormat& format : kPhotoFormats) {
    if (format.matches(bytes))
      return &format;
  }
  return nullptr;
}

std::optional<OutputFormat> OutputFormatNamed(std::string_view name) {
  if (EqualsNoCase(name, "jpeg"))
    return OutputFormat::Jpeg;
  for (const OutputFormatInfo& format : kOutputFormats) {
    // The suffix without its dot is accepted too, which is how "jpg" is found. Formats that are
    // only read, such as "tiff", end in nullopt.
    if (EqualsNoCase(name, format.name) || EqualsNoCase(name, format.suffix.substr(1)))
      return format.id;
  }
  return std::nullopt;
}

std::string PhotoFormatList() {
  std::string list;
  for (const PhotoFormat& format : kPhotoFormats) {
    if (!list.empty())
      list += ", ";
    list += std::string(format.name) + " (";
    for (size_t k = 0; k < format.suffixes.size(); ++k)
      list += (k == 0 ? "" : ", ") + std::string(format.suffixes[k]);
    list += ")";
  }
  return list;
}

std::optional<ImageSize> HeaderSize(ByteSource& bytes) {
  const PhotoFormat* format = FormatOfBytes(bytes);
  return format != nullptr ? format->headerSize(bytes) : std::nullopt;
}

Result<PhotoHeader> ReadPhotoHeader(ByteSource& bytes) {
  const PhotoFormat* format = FormatOfBytes(bytes);
  if (format == nullptr)
    return Fail("not a photo of a known format (" + PhotoFormatList() + ")");
  Result<PhotoHeader> header = format->readHeader(bytes);
  // Set from the row, since the HEIF reader serves both HEIC and AVIF and does not itself tell
  // which one it read.
  if (header)
    header->format = format->id;
  return header;
}

std::optional<ImageSize> ReadHeaderSize(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, which the check
  // for a regular file then turns away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  const FdCloser closer(fd);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    return std::nullopt;
  FileBytes bytes(fd);
  return HeaderSize(bytes);
}

std::string ThumbnailName(const PhotoFormat& format, std::string_view prefix,
                          std::string_view photoName) {
  const OutputFormatInfo& written = FormatInfo(format.thumbnailFormat);
  if (written.readAs == format.id)
    return std::string(prefix) + std::string(photoName);
  // Only the last extension goes: "a.b.heic" becomes "a.b.jpg". Without a dot, rfind gives npos,
  // substr keeps the whole name and the suffix is simply added.
  const size_t dot = photoName.rfind('.');
  return std::string(prefix) + std::string(photoName.substr(0, dot)) + std::string(written.suffix);
}

int ShrinkOnLoad(ImageSize stored, ImageSize box, bool swapped) {
  const int boxWidth = swapped ? box.height : box.width;
  const int boxHeight = swapped ? box.width : box.height;
  const double shrink = std::max({1.0, static_cast<double>(stored.width) / std::max(1, boxWidth),
                                  static_cast<double>(stored.height) / std::max(1, boxHeight)});
  // Each threshold is twice the factor returned, which leaves the resize its halving. 6000x4000
  // into 1000x1000 is a shrink of 6, so 2 is returned and the decoded 3000x2000 is still three
  // times the box.
  if (shrink >= 16)
    return 8;
  if (shrink >= 8)
    return 4;
  if (shrink >= 4)
    return 2;
  return 1;
}

int EighthsOnLoad(ImageSize stored, ImageSize box, bool swapped) {
  const double shrink = ShrinkFactor(stored, box, swapped);
  // Eighths, quarters, halves or whole: libjpeg has vector code for those scales only (3/8,
  // 5/8 and the like take longer than the whole). From nine times on, an eighth: each block's
  // mean, which costs a quarter less than the quarter scale and, with the resize of what is
  // left, stays within a third of a decibel of a full decode. From four times on, as far as
  // leaves at least a halving to the resize, as ShrinkOnLoad does; below, half or whole,
  // since below half its scales lose detail a resize cannot give back.
  if (shrink >= 9)
    return 1;
  // Here the shrink is below 9, so ShrinkOnLoad gives 2 or, from 8 on, 4, and the result is 4 or 2
  // eighths. A shrink of 5 gives 4, one of 8.5 gives 2.
  if (shrink >= 4)
    return 8 / ShrinkOnLoad(stored, box, swapped);
  return shrink >= 2 ? 4 : 8;
}

ImageSize FitInside(ImageSize stored, ImageSize box) {
  if (stored.width <= box.width && stored.height <= box.height)
    return stored;
  const int64_t w = stored.width;
  const int64_t h = stored.height;
  // Compares the two aspect ratios by cross-multiplying, in 64 bits because the products can
  // exceed int. The wider shape fills the box's width and the other side is rounded to the nearest
  // pixel: 1000x667 into 100x100 gives 67, from 66.7. A very thin photo keeps at least 1 pixel.
  if (w * box.height >= h * box.width)
    return {box.width, static_cast<int>(std::max<int64_t>(1, (h * box.width * 2 + w) / (2 * w)))};
  return {static_cast<int>(std::max<int64_t>(1, (w * box.height * 2 + h) / (2 * h))), box.height};
}

}  // namespace orv
