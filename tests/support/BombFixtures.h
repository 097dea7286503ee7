// Photos written byte by byte for the limits: headers that claim more pixels than they carry,
// and a valid progressive grey JPEG of any size with as many scans as asked, each a pass over
// every block that costs the file a few bytes.
#pragma once

#include <cstdint>
#include <string>

namespace orv::test {

// Writes bits most significant first, with the byte stuffing of JPEG's coded data.
class JpegBits {
 public:
  void Put(uint32_t value, int count) {
    for (int k = count - 1; k >= 0; --k) {
      byte_ = static_cast<uint8_t>((byte_ << 1) | ((value >> k) & 1));
      if (++bits_ == 8)
        Flush();
    }
  }
  // Pads the last byte with ones, as the end of a scan is padded.
  std::string Take() {
    while (bits_ != 0)
      Put(1, 1);
    std::string out;
    out.swap(out_);
    return out;
  }

 private:
  void Flush() {
    out_.push_back(static_cast<char>(byte_));
    if (byte_ == 0xFF)
      out_.push_back('\0');
    byte_ = 0;
    bits_ = 0;
  }
  std::string out_;
  uint8_t byte_ = 0;
  int bits_ = 0;
};

inline std::string Be16(unsigned value) {
  return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

inline std::string Le16(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

inline std::string Segment(unsigned marker, const std::string& payload) {
  return std::string("\xFF") + static_cast<char>(marker) + Be16(payload.size() + 2) + payload;
}

// A frame header for one grey component (or three, sampled 2 x 2 for the first), progressive
// or baseline.
inline std::string FrameHeader(int width, int height, bool progressive, int components = 1) {
  std::string payload = std::string("\x08") + Be16(static_cast<unsigned>(height)) +
                        Be16(static_cast<unsigned>(width)) + static_cast<char>(components);
  for (int c = 0; c < components; ++c) {
    payload += static_cast<char>(c + 1);
    payload += c == 0 && components > 1 ? '\x22' : '\x11';
    payload += '\0';
  }
  return Segment(progressive ? 0xC2 : 0xC0, payload);
}

// A colour JPEG whose header claims `width` x `height` and that holds next to no data: its
// first scan codes all three components, or (not `interleaved`) the first alone.
inline std::string JpegClaiming(int width, int height, bool progressive, bool interleaved = true) {
  const std::string table(64, '\x01');
  const std::string scan =
      interleaved ? std::string("\x03\x01\x00\x02\x00\x03\x00", 7) : std::string("\x01\x01\x00", 3);
  const std::string spectrum =
      progressive ? std::string("\x00\x00\x00", 3) : std::string("\x00\x3F\x00", 3);
  return "\xFF\xD8" + Segment(0xDB, std::string(1, '\0') + table) +
         FrameHeader(width, height, progressive, 3) + Segment(0xDA, scan + spectrum) +
         std::string(16, '\0') + "\xFF\xD9";
}

// A whole progressive grey JPEG, flat grey, of one DC scan and `acScans` scans of its AC
// coefficients. Every block of an AC scan is in one run of empty blocks, so a scan costs the
// file a few bytes and the decoder a pass over every block.
inline std::string ProgressiveGreyJpeg(int width, int height, int acScans) {
  const std::string table(64, '\x01');
  // DC: one code, "0", for a difference of 0. AC: "0" for a run of 2^14 or more empty blocks,
  // five-bit codes for the runs of 2^0 to 2^13.
  std::string dcTable = std::string("\x00\x01", 2) + std::string(15, '\0') + '\0';
  std::string acBits(16, '\0');
  acBits[0] = 1;
  acBits[4] = 14;
  std::string acTable = std::string("\x10", 1) + acBits + '\xE0';
  for (int r = 0; r < 14; ++r)
    acTable += static_cast<char>(r << 4);
  std::string jpeg = "\xFF\xD8" + Segment(0xDB, std::string(1, '\0') + table) +
                     FrameHeader(width, height, true) + Segment(0xC4, dcTable) +
                     Segment(0xC4, acTable);
  const uint64_t blocks =
      static_cast<uint64_t>((width + 7) / 8) * static_cast<uint64_t>((height + 7) / 8);
  JpegBits dc;
  for (uint64_t b = 0; b < blocks; ++b)
    dc.Put(0, 1);
  jpeg += Segment(0xDA, std::string("\x01\x01\x00\x00\x00\x00", 6)) + dc.Take();
  for (int s = 0; s < acScans; ++s) {
    JpegBits ac;
    for (uint64_t left = blocks; left > 0;) {
      const uint64_t run = left < 32767 ? left : 32767;
      int r = 0;
      while ((uint64_t{2} << r) <= run)
        ++r;
      if (r == 14)
        ac.Put(0, 1);
      else
        ac.Put(0x10 | static_cast<uint32_t>(r), 5);
      ac.Put(static_cast<uint32_t>(run - (uint64_t{1} << r)), r);
      left -= run;
    }
    jpeg += Segment(0xDA, std::string("\x01\x01\x00\x01\x3F\x00", 6)) + ac.Take();
  }
  return jpeg + "\xFF\xD9";
}

// A GIF of a `screenWidth` x `screenHeight` screen with one frame of 1 x 1 pixel at
// (`left`, `top`).
inline std::string GifClaiming(int screenWidth, int screenHeight, int left = 0, int top = 0) {
  return "GIF89a" + Le16(static_cast<unsigned>(screenWidth)) +
         Le16(static_cast<unsigned>(screenHeight)) + std::string("\x80\x00\x00", 3) +
         std::string("\x00\x00\x00\xFF\xFF\xFF", 6) + "\x2C" + Le16(static_cast<unsigned>(left)) +
         Le16(static_cast<unsigned>(top)) + Le16(1) + Le16(1) +
         std::string("\x00\x02\x02\x44\x01\x00", 6) + "\x3B";
}

}  // namespace orv::test
