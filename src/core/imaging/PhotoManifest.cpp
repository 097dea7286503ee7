/*
 * Turns the records of photos, outputs and folders into one checksummed byte string and back. On
 * loading, the whole file is read into a buffer that the index owns; one pass then checks every
 * field and leaves views and offsets into that buffer instead of copies. A photo's facts are only
 * stepped over in that pass and decoded later, from their offset, when asked for. The writer, the
 * index pass and the two facts walkers must agree on the order and width of fields, so a change to
 * one means a change to all and to the version digits.
 */
#include "core/imaging/PhotoManifest.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "core/platform/FileContent.h"
#include "core/platform/FileSystem.h"
#include "core/platform/Paths.h"
#include "core/platform/SafeSave.h"

namespace orv {

namespace {

// The file:
//   "ORVPM02\n"                      the magic; the two digits are the version
//   count (4)                        photos
//   per photo:
//     name, file size (8), modification time in ns (8), facts known (1),
//     width (4), height (4), date taken, time offset, caption, make, model, lens,
//     exposure, f-number, focal length (each 4 + 4), ISO (4),
//     outputs (2), per output: name, box width (4), box height (4), quality (1),
//       format (1), width (4), height (4)
//   folders (4), per folder: name, modification time in ns (8)
//   CRC-32 (4) of every byte before it
// Numbers little-endian; byte strings a 4-byte length and the raw bytes. A manifest of another
// version, or one whose check does not match, is not read at all: it is rebuilt.
constexpr std::string_view kMagic{"ORVPM02\n"};

// Writes the lowest `bytes` bytes, low byte first: 300 in 2 bytes becomes 0x2C 0x01. Higher bits
// are dropped without notice, so the caller must pass a value that fits.
void PutNumber(std::string& out, uint64_t value, int bytes) {
  for (int k = 0; k < bytes; ++k)
    out += static_cast<char>((value >> (8 * k)) & 0xFFu);
}

void PutBytes(std::string& out, std::string_view bytes) {
  PutNumber(out, bytes.size(), 4);
  out.append(bytes);
}

void PutSize(std::string& out, ImageSize size) {
  PutNumber(out, static_cast<uint32_t>(size.width), 4);
  PutNumber(out, static_cast<uint32_t>(size.height), 4);
}

void PutRational(std::string& out, Rational r) {
  PutNumber(out, r.num, 4);
  PutNumber(out, r.den, 4);
}

// zlib's CRC-32, by libdeflate (several times faster on a large manifest).
uint32_t Crc32(std::string_view bytes) {
  return ::libdeflate_crc32(0, bytes.data(), bytes.size());
}

// Failure sticks: after one bad read, later reads return 0 or empty and the position stays put.
// Callers can thus read many fields and test ok() once, but must not trust values read before that
// test.
class Reader {
 public:
  explicit Reader(std::string_view bytes, size_t at = 0) : b_(bytes), at_(at) {}
  bool ok() const { return ok_; }
  size_t at() const { return at_; }
  bool atEnd() const { return at_ == b_.size(); }
  uint64_t Number(int bytes) {
    // at_ never passes the end, so the subtraction cannot wrap; a start offset given to the
    // constructor must keep to that too.
    if (!ok_ || b_.size() - at_ < static_cast<size_t>(bytes)) {
      ok_ = false;
      return 0;
    }
    uint64_t value = 0;
    for (int k = 0; k < bytes; ++k)
      value |= uint64_t{static_cast<unsigned char>(b_[at_ + k])} << (8 * k);
    at_ += static_cast<size_t>(bytes);
    return value;
  }
  // The view points into the bytes the reader was given and lives only as long as they do. The
  // length is checked against both limits before it is used.
  std::string_view View(size_t most) {
    const uint64_t length = Number(4);
    if (!ok_ || length > most || length > b_.size() - at_) {
      ok_ = false;
      return {};
    }
    const std::string_view out = b_.substr(at_, static_cast<size_t>(length));
    at_ += static_cast<size_t>(length);
    return out;
  }
  std::string Bytes(size_t most) { return std::string(View(most)); }
  ImageSize Size() {
    const uint64_t w = Number(4);
    const uint64_t h = Number(4);
    // A side must fit an int. A negative one fails here too: -1 is written as 0xFFFFFFFF.
    if (w > 0x7FFFFFFF || h > 0x7FFFFFFF)
      ok_ = false;
    return {static_cast<int>(w), static_cast<int>(h)};
  }
  Rational RationalValue() {
    const uint32_t num = static_cast<uint32_t>(Number(4));
    return Rational{num, static_cast<uint32_t>(Number(4))};
  }

 private:
  std::string_view b_;
  size_t at_ = 0;
  bool ok_ = true;
};

std::string ManifestPath(const std::string& dir) {
  return JoinPath(dir, std::string(kManifestName));
}

// The order here is the order of the texts in the file, shared by writing, reading and skipping.
constexpr std::array<std::string PhotoFacts::*, 6> kFactTexts = {
    &PhotoFacts::dateTaken, &PhotoFacts::timeOffset, &PhotoFacts::caption,
    &PhotoFacts::make,      &PhotoFacts::model,      &PhotoFacts::lens};

PhotoFacts ReadFactsRecord(Reader& r) {
  PhotoFacts f;
  f.size = r.Size();
  for (std::string PhotoFacts::*text : kFactTexts)
    f.*text = r.Bytes(kMostFactBytes);
  f.exposureTime = r.RationalValue();
  f.fNumber = r.RationalValue();
  f.focalLength = r.RationalValue();
  f.iso = static_cast<uint32_t>(r.Number(4));
  return f;
}

// Goes over a photo's facts, checking them as ReadFactsRecord does.
void SkipFactsRecord(Reader& r) {
  (void)r.Size();
  for (size_t k = 0; k < kFactTexts.size(); ++k)
    (void)r.View(kMostFactBytes);
  // Each rational is two 4-byte numbers, so 3 × 2 + 1 = 7.
  for (int k = 0; k < 7; ++k)  // three rationals and the ISO
    (void)r.Number(4);
}

// Copies everything out, so the result outlives the index and its buffer.
PhotoManifest WholeManifest(const ManifestIndex& index) {
  PhotoManifest manifest;
  manifest.photos.reserve(index.photos.size());
  for (const ManifestPhotoView& photo : index.photos)
    manifest.photos.push_back(index.Record(photo));
  manifest.folders = index.folders;
  manifest.savedNs = index.savedNs;
  return manifest;
}

}  // namespace

std::string SerializeManifest(const PhotoManifest& manifest) {
  std::string out(kMagic);
  PutNumber(out, manifest.photos.size(), 4);
  for (const ManifestPhoto& photo : manifest.photos) {
    PutBytes(out, photo.name);
    PutNumber(out, photo.fileSize, 8);
    // The cast keeps the bits of a negative time (before 1970), and reading casts them back.
    PutNumber(out, static_cast<uint64_t>(photo.modifiedNs), 8);
    PutNumber(out, photo.factsKnown ? 1 : 0, 1);
    const PhotoFacts& f = photo.facts;
    PutSize(out, f.size);
    for (std::string PhotoFacts::*text : kFactTexts)
      PutBytes(out, f.*text);
    PutRational(out, f.exposureTime);
    PutRational(out, f.fNumber);
    PutRational(out, f.focalLength);
    PutNumber(out, f.iso, 4);
    PutNumber(out, photo.outputs.size(), 2);
    for (const ManifestOutput& output : photo.outputs) {
      PutBytes(out, output.name);
      PutSize(out, output.box);
      PutNumber(out, static_cast<uint32_t>(output.quality), 1);
      PutNumber(out, static_cast<uint32_t>(output.format), 1);
      PutSize(out, output.size);
    }
  }
  PutNumber(out, manifest.folders.size(), 4);
  for (const ManifestFolder& folder : manifest.folders) {
    PutBytes(out, folder.name);
    PutNumber(out, static_cast<uint64_t>(folder.modifiedNs), 8);
  }
  // The checksum is computed before PutNumber appends, so it does not cover itself.
  PutNumber(out, Crc32(out), 4);
  return out;
}

Result<ManifestIndex> ManifestIndex::Of(std::string owned) {
  ManifestIndex index;
  // Held by pointer because the views must survive a move of the index: moving a std::string may
  // relocate short contents, moving the pointer does not.
  index.bytes_ = std::make_unique<const std::string>(std::move(owned));
  const std::string_view bytes = *index.bytes_;
  // Only the five letters are compared first, so that a manifest with other version digits gets
  // its own message below.
  if (bytes.size() < kMagic.size() || bytes.substr(0, 5) != kMagic.substr(0, 5))
    return Fail("it is not a photo manifest");
  if (bytes.substr(0, kMagic.size()) != kMagic)
    return Fail("it was written by another version of ORV");
  // The 8 are the photo count and the checksum, the least that the reads below need.
  if (bytes.size() > kMostManifestBytes || bytes.size() < kMagic.size() + 8)
    return Fail("it is damaged");
  const std::string_view body = bytes.substr(0, bytes.size() - 4);
  Reader check(bytes.substr(bytes.size() - 4));
  if (check.Number(4) != Crc32(body))
    return Fail("it is damaged");
  Reader r(body, kMagic.size());
  const uint64_t count = r.Number(4);
  // Each photo takes more than 64 bytes, so a count beyond that is damage, not a reservation.
  if (count > body.size() / 64)
    return Fail("it is damaged");
  index.photos.reserve(static_cast<size_t>(count));
  // A first guess of one output per photo; the vector grows when there are more.
  index.outputs.reserve(static_cast<size_t>(count));
  for (uint64_t k = 0; k < count && r.ok(); ++k) {
    ManifestPhotoView& photo = index.photos.emplace_back();
    photo.name = r.View(kMostManifestName);
    photo.fileSize = r.Number(8);
    photo.modifiedNs = static_cast<int64_t>(r.Number(8));
    const uint64_t factsKnown = r.Number(1);
    // A failed read gives 0 and passes here; the ok() test at the end catches it.
    if (factsKnown > 1)
      return Fail("it is damaged");
    photo.factsKnown = factsKnown == 1;
    // The body starts at byte 0 of the buffer, so this offset also holds for the whole buffer,
    // where FactsOf uses it.
    photo.factsAt = r.at();
    SkipFactsRecord(r);
    const uint64_t outputs = r.Number(2);
    if (outputs > kMostOutputsPerPhoto)
      return Fail("it is damaged");
    // All photos share one outputs vector, and an index stays right when it grows. Photos with 2,
    // 0 and 3 outputs start at 0, 2 and 2.
    photo.firstOutput = static_cast<uint32_t>(index.outputs.size());
    photo.outputCount = static_cast<uint32_t>(outputs);
    for (uint64_t o = 0; o < outputs && r.ok(); ++o) {
      ManifestOutputView& output = index.outputs.emplace_back();
      output.name = r.View(kMostManifestName);
      output.box = r.Size();
      output.quality = static_cast<int>(r.Number(1));
      const uint64_t format = r.Number(1);
      if (format >= OutputFormats().size())
        return Fail("it is damaged");
      output.format = static_cast<OutputFormat>(format);
      output.size = r.Size();
    }
  }
  const uint64_t folders = r.Number(4);
  // A folder takes at least 12 bytes: a 4-byte name length and an 8-byte time.
  if (folders > body.size() / 12)
    return Fail("it is damaged");
  for (uint64_t k = 0; k < folders && r.ok(); ++k) {
    ManifestFolder& folder = index.folders.emplace_back();
    folder.name = r.Bytes(kMostManifestName);
    folder.modifiedNs = static_cast<int64_t>(r.Number(8));
  }
  // Bytes left over count as damage too, even when the checksum matches.
  if (!r.ok() || !r.atEnd())
    return Fail("it is damaged");
  return index;
}

// `photo` must come from this index. No ok() test is needed, since Of already walked the same
// fields with the same limits.
PhotoFacts ManifestIndex::FactsOf(const ManifestPhotoView& photo) const {
  Reader r(*bytes_, photo.factsAt);
  return ReadFactsRecord(r);
}

ManifestPhoto ManifestIndex::Record(const ManifestPhotoView& photo) const {
  ManifestPhoto record;
  record.name = photo.name;
  record.fileSize = photo.fileSize;
  record.modifiedNs = photo.modifiedNs;
  record.factsKnown = photo.factsKnown;
  record.facts = FactsOf(photo);
  for (const ManifestOutputView& output : OutputsOf(photo)) {
    record.outputs.push_back(
        {std::string(output.name), output.box, output.quality, output.format, output.size});
  }
  return record;
}

// Copies the bytes because the index must own them. savedNs keeps its default here, as only
// loading from a file sets it.
Result<PhotoManifest> ParseManifest(std::string_view bytes) {
  Result<ManifestIndex> index = ManifestIndex::Of(std::string(bytes));
  if (!index)
    return std::move(index).failure();
  return WholeManifest(*index);
}

// No manifest is a success with an empty optional; one that cannot be read or is damaged is a
// failure.
Result<std::optional<ManifestIndex>> LoadManifestIndex(const std::string& dir) {
  // O_NONBLOCK keeps the open from waiting for a writer if the name is a FIFO, which the file type
  // test then refuses.
  const int fd = ::open(ManifestPath(dir).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT)
      return std::optional<ManifestIndex>();
    return LastSystemFailure();
  }
  const FdCloser closer(fd);
  struct stat st {};
  // Asks the open descriptor, not the path, so type, size and time belong to the file being read
  // even if the name is replaced meanwhile.
  if (::fstat(fd, &st) != 0)
    return LastSystemFailure();
  if (!S_ISREG(st.st_mode))
    return Fail("it is not a file");
  // A larger file is damaged, however large; the rest is read in one go.
  if (static_cast<uint64_t>(st.st_size) > kMostManifestBytes)
    return Fail("it is damaged");
  Result<std::string> bytes = ReadOpenFile(fd, static_cast<size_t>(st.st_size));
  if (!bytes)
    return std::move(bytes).failure();
  Result<ManifestIndex> index = ManifestIndex::Of(std::move(*bytes));
  if (!index)
    return std::move(index).failure();
  // The time comes from the file's status change, not from its bytes: 2 s and 5 ns give
  // 2000000005.
  index->savedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return std::optional<ManifestIndex>(std::move(*index));
}

Result<std::optional<PhotoManifest>> LoadManifest(const std::string& dir) {
  Result<std::optional<ManifestIndex>> index = LoadManifestIndex(dir);
  if (!index)
    return std::move(index).failure();
  if (!index->has_value())
    return std::optional<PhotoManifest>();
  return std::optional<PhotoManifest>(WholeManifest(**index));
}

// savedNs is not written; the next load takes it from the new file.
Status SaveManifest(const std::string& dir, const PhotoManifest& manifest) {
  return SaveFileSafely(ManifestPath(dir), SerializeManifest(manifest));
}

}  // namespace orv
