// EXIF blocks made by hand for tests: a TIFF structure with the first directory and, when it
// has entries, the EXIF directory it points to, in either byte order; the bytes can then be
// damaged at will.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::test {

class ExifBuilder {
 public:
  explicit ExifBuilder(bool little = true) : little_(little) {}

  ExifBuilder& Text(bool exifDirectory, uint16_t tag, const std::string& text) {
    std::string value = text;
    value.push_back('\0');
    return Add(exifDirectory, tag, 2, static_cast<uint32_t>(value.size()), value);
  }
  ExifBuilder& RationalValue(bool exifDirectory, uint16_t tag, uint32_t num, uint32_t den) {
    return Add(exifDirectory, tag, 5, 1, U32(num) + U32(den));
  }
  ExifBuilder& Short(bool exifDirectory, uint16_t tag, uint16_t value) {
    return Add(exifDirectory, tag, 3, 1, U16(value) + std::string(2, '\0'));
  }

  // The block, with "Exif\0\0" before it when `withHeader`.
  std::string Build(bool withHeader = true) const {
    // Header (8), the first directory, the EXIF directory, then the values that do not fit.
    std::vector<Entry> first = entries_[0];
    const bool hasExif = !entries_[1].empty();
    if (hasExif)
      first.push_back({0x8769, 4, 1, ""});
    const uint32_t firstAt = 8;
    const uint32_t exifAt = firstAt + DirectorySize(first);
    uint32_t dataAt = exifAt + (hasExif ? DirectorySize(entries_[1]) : 0);
    std::string data;
    std::string out = little_ ? std::string("II*\0", 4) : std::string("MM\0*", 4);
    out += U32(firstAt);
    for (int d = 0; d < (hasExif ? 2 : 1); ++d) {
      const std::vector<Entry>& entries = d == 0 ? first : entries_[1];
      out += U16(static_cast<uint16_t>(entries.size()));
      for (const Entry& e : entries) {
        out += U16(e.tag) + U16(e.type) + U32(e.count);
        if (e.tag == 0x8769 && d == 0) {
          out += U32(exifAt);
        } else if (e.value.size() <= 4) {
          out += e.value + std::string(4 - e.value.size(), '\0');
        } else {
          out += U32(dataAt + static_cast<uint32_t>(data.size()));
          data += e.value;
        }
      }
      out += U32(0);  // no next directory
    }
    out += data;
    return withHeader ? std::string("Exif\0\0", 6) + out : out;
  }

  std::string U16(uint16_t v) const {
    std::string s(2, '\0');
    s[little_ ? 0 : 1] = static_cast<char>(v & 0xFF);
    s[little_ ? 1 : 0] = static_cast<char>(v >> 8);
    return s;
  }
  std::string U32(uint32_t v) const {
    return little_ ? U16(static_cast<uint16_t>(v)) + U16(static_cast<uint16_t>(v >> 16))
                   : U16(static_cast<uint16_t>(v >> 16)) + U16(static_cast<uint16_t>(v));
  }

 private:
  struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    std::string value;
  };
  static uint32_t DirectorySize(const std::vector<Entry>& entries) {
    return static_cast<uint32_t>(2 + entries.size() * 12 + 4);
  }
  ExifBuilder& Add(bool exifDirectory, uint16_t tag, uint16_t type, uint32_t count,
                   std::string value) {
    entries_[exifDirectory ? 1 : 0].push_back({tag, type, count, std::move(value)});
    return *this;
  }

  bool little_;
  std::vector<Entry> entries_[2];
};

}  // namespace orv::test
