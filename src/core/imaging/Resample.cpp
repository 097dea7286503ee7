#include "core/imaging/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv {

namespace {

// Weights in 14-bit fixed point: sums of a few dozen taps of 8-bit samples stay far inside 32
// bits, negative lobes included.
constexpr int kShift = 14;
constexpr int kOne = 1 << kShift;

double Sinc(double x) {
  if (x == 0)
    return 1;
  x *= std::numbers::pi;
  return std::sin(x) / x;
}

double Weight(ResampleKernel kernel, double x) {
  x = std::fabs(x);
  if (kernel == ResampleKernel::Lanczos3)
    return x < 3 ? Sinc(x) * Sinc(x / 3) : 0;
  // Catmull-Rom: sharp, and no ringing to speak of at the small factors it is chosen for.
  if (x < 1)
    return (1.5 * x - 2.5) * x * x + 1;
  if (x < 2)
    return ((-0.5 * x + 2.5) * x - 4) * x + 2;
  return 0;
}

// For each output position, where its window of `count` inputs starts and their weights.
struct Taps {
  int count = 0;   // inputs that weigh in each output
  int stride = 0;  // weights kept per output: count, padded with zeros to a multiple of 8
  std::vector<int> first;
  std::vector<int16_t> weights;
};

Taps MakeTaps(int in, int out, ResampleKernel kernel) {
  const double factor = static_cast<double>(in) / out;
  const double reach = (kernel == ResampleKernel::Cubic ? 2.0 : 3.0) * std::max(1.0, factor);
  Taps taps;
  taps.count = std::min(in, static_cast<int>(std::ceil(2 * reach)) + 1);
  taps.stride = (taps.count + 7) / 8 * 8;
  taps.first.resize(static_cast<size_t>(out));
  taps.weights.assign(static_cast<size_t>(out) * static_cast<size_t>(taps.stride), 0);
  std::vector<double> w(static_cast<size_t>(taps.count));
  for (int o = 0; o < out; ++o) {
    const double center = (o + 0.5) * factor - 0.5;
    const int lo = static_cast<int>(std::floor(center - reach)) + 1;
    const int hi = static_cast<int>(std::floor(center + reach));
    const int first = std::clamp(lo, 0, in - taps.count);
    std::fill(w.begin(), w.end(), 0.0);
    double sum = 0;
    for (int i = lo; i <= hi; ++i) {
      const double v = Weight(kernel, (i - center) / std::max(1.0, factor));
      // Beyond the edge the edge pixel stands in.
      const int at = std::clamp(std::clamp(i, 0, in - 1) - first, 0, taps.count - 1);
      w[static_cast<size_t>(at)] += v;
      sum += v;
    }
    int16_t* fixed = &taps.weights[static_cast<size_t>(o) * static_cast<size_t>(taps.stride)];
    int total = 0;
    int largest = 0;
    for (int k = 0; k < taps.count; ++k) {
      fixed[k] = static_cast<int16_t>(std::lround(w[static_cast<size_t>(k)] / sum * kOne));
      total += fixed[k];
      if (fixed[k] > fixed[largest])
        largest = k;
    }
    // The weights add up to exactly one, so that a flat area stays exactly flat.
    fixed[largest] = static_cast<int16_t>(fixed[largest] + (kOne - total));
    taps.first[static_cast<size_t>(o)] = first;
  }
  return taps;
}

uint8_t Clamp(int32_t value) {
  value = (value + kOne / 2) >> kShift;
  return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

#if defined(__x86_64__)
// The same as VerticalRow, 32 bytes at a time, on processors with AVX2 (chosen at run time).
__attribute__((target("avx2"))) size_t VerticalRowAvx2(const uint8_t* const* rows, const int16_t* w,
                                                       int count, size_t length, uint8_t* out) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i round = _mm256_set1_epi32(kOne / 2);
  size_t i = 0;
  for (; i + 32 <= length; i += 32) {
    __m256i sum[4] = {round, round, round, round};
    for (int k = 0; k < count; k += 2) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + i));
      const bool pair = k + 1 < count;
      const __m256i b =
          pair ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k + 1] + i)) : zero;
      const __m256i weights = _mm256_set1_epi32(static_cast<int32_t>(
          (static_cast<uint32_t>(static_cast<uint16_t>(pair ? w[k + 1] : 0)) << 16) |
          static_cast<uint16_t>(w[k])));
      // Within each 128-bit lane, as the SSE2 version does.
      const __m256i aLow = _mm256_unpacklo_epi8(a, zero);
      const __m256i aHigh = _mm256_unpackhi_epi8(a, zero);
      const __m256i bLow = _mm256_unpacklo_epi8(b, zero);
      const __m256i bHigh = _mm256_unpackhi_epi8(b, zero);
      sum[0] =
          _mm256_add_epi32(sum[0], _mm256_madd_epi16(_mm256_unpacklo_epi16(aLow, bLow), weights));
      sum[1] =
          _mm256_add_epi32(sum[1], _mm256_madd_epi16(_mm256_unpackhi_epi16(aLow, bLow), weights));
      sum[2] =
          _mm256_add_epi32(sum[2], _mm256_madd_epi16(_mm256_unpacklo_epi16(aHigh, bHigh), weights));
      sum[3] =
          _mm256_add_epi32(sum[3], _mm256_madd_epi16(_mm256_unpackhi_epi16(aHigh, bHigh), weights));
    }
    // The packs work within lanes too, so the bytes come back in their order.
    const __m256i low =
        _mm256_packs_epi32(_mm256_srai_epi32(sum[0], kShift), _mm256_srai_epi32(sum[1], kShift));
    const __m256i high =
        _mm256_packs_epi32(_mm256_srai_epi32(sum[2], kShift), _mm256_srai_epi32(sum[3], kShift));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(low, high));
  }
  return i;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// One output row: the weighted sum of `count` input rows, `length` bytes each.
void VerticalRow(const uint8_t* const* rows, const int16_t* w, int count, size_t length,
                 uint8_t* out) {
  size_t i = 0;
#if defined(__x86_64__)
  if (HasAvx2())
    i = VerticalRowAvx2(rows, w, count, length, out);
#endif
#if defined(__SSE2__)
  // Sixteen bytes at a time, the rows taken in pairs: their samples interleaved as 16-bit
  // values meet the pair of weights in one multiply-add.
  const __m128i zero = _mm_setzero_si128();
  const __m128i round = _mm_set1_epi32(kOne / 2);
  for (; i + 16 <= length; i += 16) {
    __m128i sum[4] = {round, round, round, round};
    for (int k = 0; k < count; k += 2) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + i));
      const bool pair = k + 1 < count;
      const __m128i b =
          pair ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + i)) : zero;
      const __m128i weights = _mm_set1_epi32(static_cast<int32_t>(
          (static_cast<uint32_t>(static_cast<uint16_t>(pair ? w[k + 1] : 0)) << 16) |
          static_cast<uint16_t>(w[k])));
      const __m128i aLow = _mm_unpacklo_epi8(a, zero);
      const __m128i aHigh = _mm_unpackhi_epi8(a, zero);
      const __m128i bLow = _mm_unpacklo_epi8(b, zero);
      const __m128i bHigh = _mm_unpackhi_epi8(b, zero);
      sum[0] = _mm_add_epi32(sum[0], _mm_madd_epi16(_mm_unpacklo_epi16(aLow, bLow), weights));
      sum[1] = _mm_add_epi32(sum[1], _mm_madd_epi16(_mm_unpackhi_epi16(aLow, bLow), weights));
      sum[2] = _mm_add_epi32(sum[2], _mm_madd_epi16(_mm_unpacklo_epi16(aHigh, bHigh), weights));
      sum[3] = _mm_add_epi32(sum[3], _mm_madd_epi16(_mm_unpackhi_epi16(aHigh, bHigh), weights));
    }
    const __m128i low =
        _mm_packs_epi32(_mm_srai_epi32(sum[0], kShift), _mm_srai_epi32(sum[1], kShift));
    const __m128i high =
        _mm_packs_epi32(_mm_srai_epi32(sum[2], kShift), _mm_srai_epi32(sum[3], kShift));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
  }
#endif
  for (; i < length; ++i) {
    int32_t sum = 0;
    for (int k = 0; k < count; ++k)
      sum += w[k] * rows[k][i];
    out[i] = Clamp(sum);
  }
}

// One band of one row: each output the weighted sum of the inputs its window covers, read
// from the band's samples as 16-bit values (with room for a window's last 8 past the end).
void HorizontalBand(const int16_t* samples, const Taps& taps, int width, int bands, uint8_t* out) {
  int x = 0;
#if defined(__SSE2__)
  // Four outputs at a time, eight weights a multiply-add; their sums added across at the end.
  const __m128i round = _mm_set1_epi32(kOne / 2);
  for (; x + 4 <= width; x += 4) {
    __m128i sum[4];
    for (int j = 0; j < 4; ++j) {
      const int16_t* p = samples + taps.first[x + j];
      const int16_t* w = &taps.weights[static_cast<size_t>(x + j) * taps.stride];
      __m128i s = _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(w)));
      for (int k = 8; k < taps.stride; k += 8) {
        s = _mm_add_epi32(s,
                          _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + k))));
      }
      sum[j] = s;
    }
    // Across: (a0+a1+a2+a3, b0+..., c0+..., d0+...).
    const __m128i ab =
        _mm_add_epi32(_mm_unpacklo_epi32(sum[0], sum[1]), _mm_unpackhi_epi32(sum[0], sum[1]));
    const __m128i cd =
        _mm_add_epi32(_mm_unpacklo_epi32(sum[2], sum[3]), _mm_unpackhi_epi32(sum[2], sum[3]));
    const __m128i total = _mm_add_epi32(_mm_unpacklo_epi64(ab, cd), _mm_unpackhi_epi64(ab, cd));
    const __m128i scaled = _mm_srai_epi32(_mm_add_epi32(total, round), kShift);
    const __m128i narrow = _mm_packs_epi32(scaled, scaled);
    const uint32_t four =
        static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(narrow, narrow)));
    for (int j = 0; j < 4; ++j)
      out[static_cast<size_t>(x + j) * bands] = static_cast<uint8_t>(four >> (8 * j));
  }
#endif
  for (; x < width; ++x) {
    const int16_t* p = samples + taps.first[x];
    const int16_t* w = &taps.weights[static_cast<size_t>(x) * taps.stride];
    int32_t sum = 0;
    for (int k = 0; k < taps.count; ++k)
      sum += w[k] * p[k];
    out[static_cast<size_t>(x) * bands] = Clamp(sum);
  }
}

#if defined(__SSE2__)
// One row of pixels of 2 to 4 bands, read from `row` with 16 bytes of room after it: the two
// pixels of a pair of taps are loaded together, and interleaved with themselves shifted by a
// pixel their samples meet the pair of weights in one multiply-add, every band at once.
template <int kBands>
void HorizontalPixels(const uint8_t* row, const Taps& taps, const std::vector<int32_t>& pairs,
                      int first, int width, uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i round = _mm_set1_epi32(kOne / 2);
  const int pairCount = (taps.count + 1) / 2;
  for (int x = first; x < width; ++x) {
    const uint8_t* p = row + static_cast<size_t>(taps.first[x]) * kBands;
    const int32_t* w = &pairs[static_cast<size_t>(x) * pairCount];
    __m128i sum = round;
    for (int k = 0; k < pairCount; ++k) {
      const __m128i two = _mm_loadl_epi64(
          reinterpret_cast<const __m128i*>(p + static_cast<size_t>(2 * k) * kBands));
      const __m128i next = _mm_srli_si128(two, kBands);
      const __m128i samples = _mm_unpacklo_epi8(_mm_unpacklo_epi8(two, next), zero);
      sum = _mm_add_epi32(sum, _mm_madd_epi16(samples, _mm_set1_epi32(w[k])));
    }
    const __m128i narrow = _mm_packs_epi32(_mm_srai_epi32(sum, kShift), zero);
    const uint32_t values =
        static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(narrow, zero)));
    for (int b = 0; b < kBands; ++b)
      out[static_cast<size_t>(x) * kBands + b] = static_cast<uint8_t>(values >> (8 * b));
  }
}
#endif

#if defined(__x86_64__)
// The same two outputs at a time, one in each half of an AVX2 register (chosen at run time).
// Returns how many outputs it made.
template <int kBands>
__attribute__((target("avx2"))) int HorizontalPixelsAvx2(const uint8_t* row, const Taps& taps,
                                                         const std::vector<int32_t>& pairs,
                                                         int width, uint8_t* out) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i round = _mm256_set1_epi32(kOne / 2);
  const int pairCount = (taps.count + 1) / 2;
  // From the eight bytes loaded at a pair of taps, each band's two samples side by side as
  // 16-bit values (a band past the pixel's last comes out as garbage and is never stored).
  constexpr char z = static_cast<char>(0x80);  // a zero byte
  constexpr auto b = [](int k) { return static_cast<char>(k); };
  const __m128i pairs128 = _mm_setr_epi8(b(0), z, b(kBands), z, b(1), z, b(kBands + 1), z, b(2), z,
                                         b(kBands + 2), z, b(3), z, b(kBands + 3), z);
  const __m256i pairing = _mm256_broadcastsi128_si256(pairs128);
  int x = 0;
  for (; x + 2 <= width; x += 2) {
    const uint8_t* p0 = row + static_cast<size_t>(taps.first[x]) * kBands;
    const uint8_t* p1 = row + static_cast<size_t>(taps.first[x + 1]) * kBands;
    const int32_t* w0 = &pairs[static_cast<size_t>(x) * pairCount];
    const int32_t* w1 = w0 + pairCount;
    __m256i sum = round;
    for (int k = 0; k < pairCount; ++k) {
      const size_t at = static_cast<size_t>(2 * k) * kBands;
      const __m256i two = _mm256_inserti128_si256(
          _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0 + at))),
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p1 + at)), 1);
      const __m256i samples = _mm256_shuffle_epi8(two, pairing);
      const __m256i weights = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_set1_epi32(w0[k])),
                                                      _mm_set1_epi32(w1[k]), 1);
      sum = _mm256_add_epi32(sum, _mm256_madd_epi16(samples, weights));
    }
    const __m256i narrow = _mm256_packs_epi32(_mm256_srai_epi32(sum, kShift), zero);
    const __m256i bytes = _mm256_packus_epi16(narrow, zero);
    const uint32_t first = static_cast<uint32_t>(_mm256_cvtsi256_si32(bytes));
    const uint32_t second =
        static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1)));
    for (int b = 0; b < kBands; ++b) {
      out[static_cast<size_t>(x) * kBands + b] = static_cast<uint8_t>(first >> (8 * b));
      out[static_cast<size_t>(x + 1) * kBands + b] = static_cast<uint8_t>(second >> (8 * b));
    }
  }
  return x;
}
#endif

// One row resized across, with what every row needs computed once.
class HorizontalStage {
 public:
  HorizontalStage(int inWidth, int width, int bands, ResampleKernel kernel)
      : inWidth_(inWidth), width_(width), bands_(bands) {
    if (inWidth == width)
      return;
    taps_ = MakeTaps(inWidth, width, kernel);
    const size_t inStride = static_cast<size_t>(inWidth) * static_cast<size_t>(bands);
#if defined(__SSE2__)
    if (bands >= 2) {
      // The weights in pairs, as the multiply-add takes them (a last odd one with a zero).
      const int pairCount = (taps_.count + 1) / 2;
      pairs_.resize(static_cast<size_t>(width) * pairCount);
      for (int x = 0; x < width; ++x) {
        const int16_t* w = &taps_.weights[static_cast<size_t>(x) * taps_.stride];
        for (int k = 0; k < pairCount; ++k) {
          const uint16_t low = static_cast<uint16_t>(w[2 * k]);
          const uint16_t high = static_cast<uint16_t>(2 * k + 1 < taps_.count ? w[2 * k + 1] : 0);
          pairs_[static_cast<size_t>(x) * pairCount + k] =
              static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | low);
        }
      }
      // A pair's load may reach past the last pixel: rows are copied with room after them.
      padded_.assign(inStride + 32, 0);
      return;
    }
#endif
    // The bands of a row apart, each with zeros after it for the padded windows.
    plane_ = static_cast<size_t>(inWidth) + static_cast<size_t>(taps_.stride);
    samples_.assign(plane_ * static_cast<size_t>(bands), 0);
  }

  void Run(const uint8_t* row, uint8_t* out) {
    const size_t inStride = static_cast<size_t>(inWidth_) * static_cast<size_t>(bands_);
    if (inWidth_ == width_) {
      std::copy_n(row, inStride, out);
      return;
    }
#if defined(__SSE2__)
    if (!pairs_.empty()) {
      std::copy_n(row, inStride, padded_.begin());
      if (bands_ == 3)
        Pixels<3>(padded_.data(), out);
      else if (bands_ == 4)
        Pixels<4>(padded_.data(), out);
      else
        Pixels<2>(padded_.data(), out);
      return;
    }
#endif
    for (size_t x = 0; x < static_cast<size_t>(inWidth_); ++x) {
      for (int b = 0; b < bands_; ++b)
        samples_[static_cast<size_t>(b) * plane_ + x] = row[x * bands_ + b];
    }
    for (int b = 0; b < bands_; ++b)
      HorizontalBand(&samples_[static_cast<size_t>(b) * plane_], taps_, width_, bands_, out + b);
  }

 private:
#if defined(__SSE2__)
  template <int kBands>
  void Pixels(const uint8_t* row, uint8_t* out) {
    int done = 0;
#if defined(__x86_64__)
    if (HasAvx2())
      done = HorizontalPixelsAvx2<kBands>(row, taps_, pairs_, width_, out);
#endif
    HorizontalPixels<kBands>(row, taps_, pairs_, done, width_, out);
  }
#endif

  int inWidth_;
  int width_;
  int bands_;
  Taps taps_;
  std::vector<int32_t> pairs_;
  std::vector<uint8_t> padded_;
  size_t plane_ = 0;
  std::vector<int16_t> samples_;
};

// sum[i] += row[i] for a row of `length` bytes.
void AddRow(const uint8_t* row, uint32_t* sum, size_t length) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= length; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i low = _mm_unpacklo_epi8(bytes, zero);
    const __m128i high = _mm_unpackhi_epi8(bytes, zero);
    __m128i* s = reinterpret_cast<__m128i*>(sum + i);
    _mm_storeu_si128(s, _mm_add_epi32(_mm_loadu_si128(s), _mm_unpacklo_epi16(low, zero)));
    _mm_storeu_si128(s + 1, _mm_add_epi32(_mm_loadu_si128(s + 1), _mm_unpackhi_epi16(low, zero)));
    _mm_storeu_si128(s + 2, _mm_add_epi32(_mm_loadu_si128(s + 2), _mm_unpacklo_epi16(high, zero)));
    _mm_storeu_si128(s + 3, _mm_add_epi32(_mm_loadu_si128(s + 3), _mm_unpackhi_epi16(high, zero)));
  }
#endif
  for (; i < length; ++i)
    sum[i] += row[i];
}

// sum[i] += row[i] for a row of `length` bytes, in 16 bits: at most 257 rows.
void AddRow16(const uint8_t* row, uint16_t* sum, size_t length) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= length; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    __m128i* s = reinterpret_cast<__m128i*>(sum + i);
    _mm_storeu_si128(s, _mm_add_epi16(_mm_loadu_si128(s), _mm_unpacklo_epi8(bytes, zero)));
    _mm_storeu_si128(s + 1, _mm_add_epi16(_mm_loadu_si128(s + 1), _mm_unpackhi_epi8(bytes, zero)));
  }
#endif
  for (; i < length; ++i)
    sum[i] = static_cast<uint16_t>(sum[i] + row[i]);
}

}  // namespace

ResampleKernel KernelForFactor(double factor) {
  return factor < 4 ? ResampleKernel::Cubic : ResampleKernel::Lanczos3;
}

namespace {

// How many rows a box average takes: most of a large factor, leaving Lanczos 2.5 to 4 times;
// from three times on two rows, leaving the cubic under two.
int RowBoxFactor(int from, int to) {
  if (from >= 4 * to)
    return std::max(1, static_cast<int>(from / (2.5 * to)));
  return from >= 3 * to ? 2 : 1;
}

// How many columns a box average takes. Across, the filter itself reaches over the whole
// factor: its taps cost less than a box that gathers every sample of an interleaved row, as
// it runs only on the rows the vertical pass gives; only for very large factors does a box
// first keep the number of taps in bounds, leaving Lanczos 32 to 64 times.
int ColumnBoxFactor(int from, int to) {
  return from >= 64 * to ? from / (32 * to) : 1;
}

// out[i] = (a[i] + b[i] + 1) / 2 for rows of `length` bytes.
void AverageRows(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t length) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= length; i += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_avg_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i))));
  }
#endif
  for (; i < length; ++i)
    out[i] = static_cast<uint8_t>((a[i] + b[i] + 1) / 2);
}

// out[i] = sum[i] / count, rounded, for `length` sums of `count` 8-bit samples each (at most
// a few hundred: exact in single precision).
void DivideSums(const uint32_t* sum, int count, uint8_t* out, size_t length) {
  const float scale = 1.0f / static_cast<float>(count);
  size_t i = 0;
#if defined(__SSE2__)
  const __m128 s = _mm_set1_ps(scale);
  const auto quarter = [&](size_t at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sum + at));
    return _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(v), s));
  };
  for (; i + 16 <= length; i += 16) {
    const __m128i low = _mm_packs_epi32(quarter(i), quarter(i + 4));
    const __m128i high = _mm_packs_epi32(quarter(i + 8), quarter(i + 12));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
  }
#endif
  for (; i < length; ++i)
    out[i] = static_cast<uint8_t>(
        std::clamp(std::nearbyint(static_cast<float>(sum[i]) * scale), 0.0f, 255.0f));
}

}  // namespace

// The stages a row goes through: the box average (where the factor is large), then the
// vertical pass over a window of the rows it left, then the horizontal pass of each row the
// window gives.
struct RowResizer::Stages {
  Stages(int inWidth, int inHeight, int bandCount, int width, int height, ResizedRowSink* rowSink)
      : sink(rowSink),
        bands(bandCount),
        inHeight(inHeight),
        kx(ColumnBoxFactor(inWidth, width)),
        ky(RowBoxFactor(inHeight, height)),
        boxedWidth((inWidth + kx - 1) / kx),
        boxedHeight((inHeight + ky - 1) / ky),
        inStride(static_cast<size_t>(inWidth) * bands),
        boxedStride(static_cast<size_t>(boxedWidth) * bands),
        out{width, height, bands,
            std::vector<uint8_t>(static_cast<size_t>(width) * (rowSink ? 1 : height) * bands)},
        horizontal(boxedWidth, width, bands, KernelFor(boxedWidth, width)) {
    if (kx > 1 || ky > 1) {
      sums.assign(inStride, 0);
      boxed.resize(boxedStride);
    }
    if (boxedHeight != height) {
      taps = MakeTaps(boxedHeight, height, KernelFor(boxedHeight, height));
      window.resize(static_cast<size_t>(taps.count) + 1);
      for (std::vector<uint8_t>& row : window)
        row.resize(boxedStride);
      pointers.resize(static_cast<size_t>(taps.count));
      across.resize(boxedStride);
    }
  }

  // What a large box average leaves, Lanczos takes.
  ResampleKernel KernelFor(int from, int to) const {
    return kx > 2 || ky > 2 ? ResampleKernel::Lanczos3
                            : KernelForFactor(static_cast<double>(from) / to);
  }

  void Push(const uint8_t* row) {
    ++rowsIn;
    if (sums.empty()) {
      Down(row);
      return;
    }
    if (kx == 1 && ky == 2) {
      // Pairs of rows: the first kept, then averaged with the second (a last one alone as it
      // is).
      if (rowsIn % 2 == 1) {
        if (rowsIn == inHeight) {
          Down(row);
          return;
        }
        std::copy_n(row, inStride, boxed.begin());
        return;
      }
      AverageRows(boxed.data(), row, boxed.data(), inStride);
      Down(boxed.data());
      return;
    }
    AddRow(row, sums.data(), inStride);
    ++rowsSummed;
    if (rowsSummed < ky && rowsIn < inHeight)
      return;
    if (kx == 1) {
      DivideSums(sums.data(), rowsSummed, boxed.data(), inStride);
      std::fill(sums.begin(), sums.end(), 0);
      rowsSummed = 0;
      Down(boxed.data());
      return;
    }
    const int inWidth = static_cast<int>(inStride / bands);
    for (int x = 0; x < boxedWidth; ++x) {
      const int columns = std::min(kx, inWidth - x * kx);
      const uint32_t total = static_cast<uint32_t>(rowsSummed * columns);
      // Divided by multiplying with the reciprocal, in 32-bit fixed point rounded up: a
      // division for every sample would take longer than the rest of the box.
      const uint64_t reciprocal = ((uint64_t{1} << 32) + total - 1) / total;
      const uint32_t* block = &sums[static_cast<size_t>(x) * kx * bands];
      for (int b = 0; b < bands; ++b) {
        uint32_t sum = total / 2;
        for (int c = 0; c < columns; ++c)
          sum += block[c * bands + b];
        boxed[static_cast<size_t>(x) * bands + b] = static_cast<uint8_t>((sum * reciprocal) >> 32);
      }
    }
    std::fill(sums.begin(), sums.end(), 0);
    rowsSummed = 0;
    Down(boxed.data());
  }

  // The next row the box average left: kept in the window until every output row that weighs
  // it in is made.
  void Down(const uint8_t* row) {
    const int j = rowsDown++;
    if (window.empty()) {
      Across(row, j);
      return;
    }
    std::copy_n(row, boxedStride, window[static_cast<size_t>(j) % window.size()].begin());
    // An output row is made with the last row of its window: each window ends one row later
    // than the last, or more.
    while (nextRow < out.height && taps.first[nextRow] + taps.count - 1 <= j) {
      for (int k = 0; k < taps.count; ++k)
        pointers[static_cast<size_t>(k)] =
            window[static_cast<size_t>(taps.first[nextRow] + k) % window.size()].data();
      VerticalRow(pointers.data(), &taps.weights[static_cast<size_t>(nextRow) * taps.stride],
                  taps.count, boxedStride, across.data());
      Across(across.data(), nextRow);
      ++nextRow;
    }
  }

  // Output row `y` from `row`, resized down already: resized across, and kept or handed on.
  void Across(const uint8_t* row, int y) {
    uint8_t* made = &out.pixels[sink ? 0 : static_cast<size_t>(y) * out.width * bands];
    horizontal.Run(row, made);
    if (sink != nullptr)
      sink->Row(made);
  }

  ResizedRowSink* const sink;
  const int bands;
  const int inHeight;
  const int kx;
  const int ky;
  const int boxedWidth;
  const int boxedHeight;
  const size_t inStride;
  const size_t boxedStride;
  PixelImage out;
  HorizontalStage horizontal;
  std::vector<uint32_t> sums;
  std::vector<uint8_t> boxed;
  int rowsIn = 0;
  int rowsSummed = 0;
  int rowsDown = 0;
  Taps taps;
  std::vector<std::vector<uint8_t>> window;
  std::vector<const uint8_t*> pointers;
  std::vector<uint8_t> across;
  int nextRow = 0;
};

RowResizer::RowResizer(int inWidth, int inHeight, int bands, int width, int height,
                       ResizedRowSink* sink)
    : stages_(std::make_unique<Stages>(inWidth, inHeight, bands, std::clamp(width, 1, inWidth),
                                       std::clamp(height, 1, inHeight), sink)) {}

RowResizer::~RowResizer() = default;

void RowResizer::Push(const uint8_t* row) {
  stages_->Push(row);
}

PixelImage RowResizer::Take() {
  PixelImage image = std::move(stages_->out);
  if (stages_->sink != nullptr)
    image.pixels.clear();
  return image;
}

RowBox::RowBox(int inWidth, int inHeight, int bands, int factor, ResizedRowSink& sink)
    : inWidth_(inWidth),
      inHeight_(inHeight),
      bands_(bands),
      factor_(std::clamp(factor, 1, 16)),
      width_((inWidth + factor_ - 1) / factor_),
      height_((inHeight + factor_ - 1) / factor_),
      sink_(sink),
      sums_(static_cast<size_t>(inWidth) * static_cast<size_t>(bands), 0),
      means_(static_cast<size_t>(width_) * static_cast<size_t>(bands)) {}

void RowBox::Row(const uint8_t* row) {
  if (rowsIn_ >= inHeight_)
    return;
  ++rowsIn_;
  AddRow16(row, sums_.data(), sums_.size());
  if (++rowsSummed_ == factor_ || rowsIn_ == inHeight_)
    Emit();
}

void RowBox::Emit() {
  const size_t bands = static_cast<size_t>(bands_);
  for (int x = 0; x < width_; ++x) {
    const int columns = std::min(factor_, inWidth_ - x * factor_);
    const uint32_t total = static_cast<uint32_t>(rowsSummed_ * columns);
    const uint16_t* block = &sums_[static_cast<size_t>(x) * static_cast<size_t>(factor_) * bands];
    for (size_t b = 0; b < bands; ++b) {
      uint32_t sum = total / 2;
      for (int c = 0; c < columns; ++c)
        sum += block[static_cast<size_t>(c) * bands + b];
      means_[static_cast<size_t>(x) * bands + b] = static_cast<uint8_t>(sum / total);
    }
  }
  std::fill(sums_.begin(), sums_.end(), 0);
  rowsSummed_ = 0;
  sink_.Row(means_.data());
}

PixelImage Upright(const PixelImage& in, int orientation) {
  if (orientation < 2 || orientation > 8)
    return in;
  const bool swap = orientation >= 5;
  PixelImage out{swap ? in.height : in.width, swap ? in.width : in.height, in.bands, {}};
  out.pixels.resize(in.pixels.size());
  const ptrdiff_t w = in.width;
  const ptrdiff_t h = in.height;
  const size_t bands = static_cast<size_t>(in.bands);
  for (ptrdiff_t v = 0; v < out.height; ++v) {
    // The stored pixel shown first in row v, and the step to the next one shown, in pixels.
    ptrdiff_t from = 0;
    ptrdiff_t step = 1;
    switch (orientation) {
      case 2:
        from = v * w + w - 1;
        step = -1;
        break;
      case 3:
        from = (h - 1 - v) * w + w - 1;
        step = -1;
        break;
      case 4:
        from = (h - 1 - v) * w;
        break;
      case 5:
        from = v;
        step = w;
        break;
      case 6:
        from = (h - 1) * w + v;
        step = -w;
        break;
      case 7:
        from = (h - 1) * w + w - 1 - v;
        step = -w;
        break;
      default:
        from = w - 1 - v;
        step = w;
        break;
    }
    const uint8_t* pixel = in.pixels.data() + from * static_cast<ptrdiff_t>(bands);
    uint8_t* to = &out.pixels[static_cast<size_t>(v) * static_cast<size_t>(out.width) * bands];
    for (int u = 0; u < out.width; ++u, to += bands, pixel += step * static_cast<ptrdiff_t>(bands))
      std::copy_n(pixel, bands, to);
  }
  return out;
}

PixelImage Resample(const PixelImage& in, int width, int height) {
  RowResizer resizer(in.width, in.height, in.bands, width, height);
  const size_t stride = static_cast<size_t>(in.width) * static_cast<size_t>(in.bands);
  for (int y = 0; y < in.height; ++y)
    resizer.Push(&in.pixels[static_cast<size_t>(y) * stride]);
  return resizer.Take();
}

}  // namespace orv
