#include "core/imaging/Resample.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#if defined(__SSE2__)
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

// One output row: the weighted sum of `count` input rows, `length` bytes each.
void VerticalRow(const uint8_t* const* rows, const int16_t* w, int count, size_t length,
                 uint8_t* out) {
  size_t i = 0;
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

PixelImage Vertical(const PixelImage& in, int height, ResampleKernel kernel) {
  const Taps taps = MakeTaps(in.height, height, kernel);
  const size_t stride = static_cast<size_t>(in.width) * static_cast<size_t>(in.bands);
  PixelImage out{in.width, height, in.bands, std::vector<uint8_t>(stride * height)};
  std::vector<const uint8_t*> rows(static_cast<size_t>(taps.count));
  for (int y = 0; y < height; ++y) {
    for (int k = 0; k < taps.count; ++k)
      rows[static_cast<size_t>(k)] = &in.pixels[static_cast<size_t>(taps.first[y] + k) * stride];
    VerticalRow(rows.data(), &taps.weights[static_cast<size_t>(y) * taps.stride], taps.count,
                stride, &out.pixels[static_cast<size_t>(y) * stride]);
  }
  return out;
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

PixelImage Horizontal(const PixelImage& in, int width, ResampleKernel kernel) {
  const Taps taps = MakeTaps(in.width, width, kernel);
  const int bands = in.bands;
  const size_t inStride = static_cast<size_t>(in.width) * static_cast<size_t>(bands);
  const size_t outStride = static_cast<size_t>(width) * static_cast<size_t>(bands);
  PixelImage out{width, in.height, bands, std::vector<uint8_t>(outStride * in.height)};
  // The bands of a row apart, each with zeros after it for the padded windows.
  const size_t plane = static_cast<size_t>(in.width) + static_cast<size_t>(taps.stride);
  std::vector<int16_t> samples(plane * static_cast<size_t>(bands), 0);
  for (int y = 0; y < in.height; ++y) {
    const uint8_t* row = &in.pixels[static_cast<size_t>(y) * inStride];
    uint8_t* target = &out.pixels[static_cast<size_t>(y) * outStride];
    for (size_t x = 0; x < static_cast<size_t>(in.width); ++x) {
      for (int b = 0; b < bands; ++b)
        samples[static_cast<size_t>(b) * plane + x] = row[x * bands + b];
    }
    for (int b = 0; b < bands; ++b)
      HorizontalBand(&samples[static_cast<size_t>(b) * plane], taps, width, bands, target + b);
  }
  return out;
}

// The mean of each `kx` x `ky` block (the last ones on each axis may be smaller).
PixelImage BoxShrink(const PixelImage& in, int kx, int ky) {
  const int width = (in.width + kx - 1) / kx;
  const int height = (in.height + ky - 1) / ky;
  const int bands = in.bands;
  PixelImage out{width, height, bands,
                 std::vector<uint8_t>(static_cast<size_t>(width) * height * bands)};
  std::vector<uint32_t> sum(static_cast<size_t>(width) * bands);
  for (int y = 0; y < height; ++y) {
    std::fill(sum.begin(), sum.end(), 0);
    const int rows = std::min(ky, in.height - y * ky);
    for (int r = 0; r < rows; ++r) {
      const uint8_t* row = &in.pixels[static_cast<size_t>(y * ky + r) * in.width * bands];
      for (int x = 0; x < in.width; ++x) {
        for (int b = 0; b < bands; ++b)
          sum[static_cast<size_t>(x / kx) * bands + b] += row[x * bands + b];
      }
    }
    uint8_t* target = &out.pixels[static_cast<size_t>(y) * width * bands];
    for (int x = 0; x < width; ++x) {
      const uint32_t count = static_cast<uint32_t>(rows * std::min(kx, in.width - x * kx));
      for (int b = 0; b < bands; ++b) {
        const size_t i = static_cast<size_t>(x) * bands + b;
        target[i] = static_cast<uint8_t>((sum[i] + count / 2) / count);
      }
    }
  }
  return out;
}

}  // namespace

ResampleKernel KernelForFactor(double factor) {
  return factor < 1.4 ? ResampleKernel::Cubic : ResampleKernel::Lanczos3;
}

PixelImage Resample(const PixelImage& in, int width, int height) {
  width = std::clamp(width, 1, in.width);
  height = std::clamp(height, 1, in.height);
  // A large factor is mostly taken by a box average, leaving the kernel two to three times.
  const int kx = in.width >= 4 * width ? in.width / width / 2 : 1;
  const int ky = in.height >= 4 * height ? in.height / height / 2 : 1;
  const PixelImage* source = &in;
  PixelImage boxed;
  if (kx > 1 || ky > 1) {
    boxed = BoxShrink(in, kx, ky);
    source = &boxed;
  }
  PixelImage tall;
  if (height != source->height) {
    tall = Vertical(*source, height, KernelForFactor(static_cast<double>(source->height) / height));
    source = &tall;
  }
  if (width != source->width)
    return Horizontal(*source, width, KernelForFactor(static_cast<double>(source->width) / width));
  return source == &in ? in : std::move(source == &tall ? tall : boxed);
}

}  // namespace orv
