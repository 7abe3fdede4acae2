#include "platform/window/picture_scaler.h"

#include <algorithm>
#include <cstring>

#include "platform/sse2.h"

namespace qvn {

std::vector<ScaleTap> AxisTaps(int screen, int scaled, int output) {
  std::vector<ScaleTap> taps(static_cast<size_t>(std::max(output, 0)));
  const int factor = std::max(1, scaled / screen);
  const int64_t den = 2 * int64_t{output};
  for (int o = 0; o < output; ++o) {
    // The output pixel's centre in the enlarged picture, less half a pixel:
    // t = ((o + 0.5) * scaled / output - 0.5), kept as num / den.
    const int64_t num = (2 * int64_t{o} + 1) * scaled - output;
    int64_t i = num >= 0 ? num / den : -((-num + den - 1) / den);
    int64_t weight = ((num - i * den) * 256 + den / 2) / den;
    if (weight == 256) {
      ++i;
      weight = 0;
    }
    const int64_t a = std::clamp<int64_t>(i, 0, scaled - 1);
    const int64_t b = std::clamp<int64_t>(i + 1, 0, scaled - 1);
    ScaleTap& tap = taps[static_cast<size_t>(o)];
    tap.first = static_cast<uint16_t>(a / factor);
    tap.second = static_cast<uint16_t>(b / factor);
    tap.weight = tap.first == tap.second ? 0 : static_cast<uint16_t>(weight);
    if (tap.weight == 0) tap.second = tap.first;
  }
  return taps;
}

void ExpandPixels(const uint8_t* indices, const uint32_t* colors, uint32_t* out, int count) {
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const uint32_t c0 = colors[indices[i]], c1 = colors[indices[i + 1]];
    const uint32_t c2 = colors[indices[i + 2]], c3 = colors[indices[i + 3]];
    const uint32_t c4 = colors[indices[i + 4]], c5 = colors[indices[i + 5]];
    const uint32_t c6 = colors[indices[i + 6]], c7 = colors[indices[i + 7]];
    out[i] = c0, out[i + 1] = c1, out[i + 2] = c2, out[i + 3] = c3;
    out[i + 4] = c4, out[i + 5] = c5, out[i + 6] = c6, out[i + 7] = c7;
  }
  for (; i < count; ++i) out[i] = colors[indices[i]];
}

uint32_t BlendPixel(uint32_t a, uint32_t b, int weight) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t ca = a >> shift & 0xFF, cb = b >> shift & 0xFF;
    out |= ((ca * (256 - weight) + cb * weight + 128) >> 8) << shift;
  }
  return out;
}

void BlendRows(const uint32_t* a, const uint32_t* b, int weight, uint32_t* out, int count) {
  int i = 0;
#if QVN_SSE2
  // Each channel widened to 16 bits: 255 * 256 + 128 still fits.
  const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - weight));
  const __m128i wb = _mm_set1_epi16(static_cast<short>(weight));
  const __m128i half = _mm_set1_epi16(128);
  const __m128i zero = _mm_setzero_si128();
  for (; i + 4 <= count; i += 4) {
    const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    auto mix = [&](__m128i la, __m128i lb) {
      const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(la, wa), _mm_mullo_epi16(lb, wb)), half);
      return _mm_srli_epi16(sum, 8);
    };
    const __m128i lo = mix(_mm_unpacklo_epi8(pa, zero), _mm_unpacklo_epi8(pb, zero));
    const __m128i hi = mix(_mm_unpackhi_epi8(pa, zero), _mm_unpackhi_epi8(pb, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < count; ++i) out[i] = BlendPixel(a[i], b[i], weight);
}

namespace {

// Every screen pixel `factor` times across.
template <int Factor>
void Repeat(const uint32_t* in, uint32_t* out, int count, int factor = Factor) {
  for (int i = 0; i < count; ++i, out += Factor ? Factor : factor)
    for (int k = 0; k < (Factor ? Factor : factor); ++k) out[k] = in[i];
}

}  // namespace

void PictureScaler::SetLayout(const PictureLayout& layout) {
  if (ready_ && layout.width == layout_.width && layout.height == layout_.height &&
      layout.scaledWidth == layout_.scaledWidth && layout.scaledHeight == layout_.scaledHeight)
    return;
  layout_ = layout;
  columns_ = AxisTaps(ScreenWidth, layout.scaledWidth, layout.width);
  rows_ = AxisTaps(ScreenHeight, layout.scaledHeight, layout.height);
  const bool sharpAcross = layout.scaledWidth == layout.width;
  wholeFactor_ = sharpAcross ? layout.width / ScreenWidth : 0;
  for (int k = 0; k < 2; ++k) {
    rowPixels_[k].assign(static_cast<size_t>(layout.width), 0);
    rowOf_[k] = -1;
  }
  ready_ = true;
}

const uint32_t* PictureScaler::ScreenRow(int y, const uint8_t* screen, const uint32_t* colors) {
  for (int k = 0; k < 2; ++k)
    if (rowOf_[k] == y) return rowPixels_[k].data();
  // Rows are asked for in growing order: the older one of the two goes.
  const int k = rowOf_[0] < rowOf_[1] ? 0 : 1;
  rowOf_[k] = y;
  uint32_t* out = rowPixels_[k].data();
  ExpandPixels(screen + y * ScreenWidth, colors, expanded_, ScreenWidth);
  switch (wholeFactor_) {
    case 1: std::memcpy(out, expanded_, sizeof expanded_); break;
    case 2: Repeat<2>(expanded_, out, ScreenWidth); break;
    case 3: Repeat<3>(expanded_, out, ScreenWidth); break;
    case 4: Repeat<4>(expanded_, out, ScreenWidth); break;
    case 0:
      for (size_t x = 0; x < columns_.size(); ++x) {
        const ScaleTap& t = columns_[x];
        out[x] = t.weight ? BlendPixel(expanded_[t.first], expanded_[t.second], t.weight)
                          : expanded_[t.first];
      }
      break;
    default: Repeat<0>(expanded_, out, ScreenWidth, wholeFactor_); break;
  }
  return out;
}

void PictureScaler::Draw(const uint8_t* screen, const uint32_t* colors, uint8_t* out, int pitch) {
  rowOf_[0] = rowOf_[1] = -1;  // the screen and the colours are new each time
  const int width = layout_.width;
  for (size_t y = 0; y < rows_.size(); ++y) {
    const ScaleTap& t = rows_[y];
    uint32_t* row = reinterpret_cast<uint32_t*>(out + static_cast<ptrdiff_t>(y) * pitch);
    const uint32_t* a = ScreenRow(t.first, screen, colors);
    if (t.weight == 0) {
      std::memcpy(row, a, static_cast<size_t>(width) * sizeof(uint32_t));
    } else {
      const uint32_t* b = ScreenRow(t.second, screen, colors);
      BlendRows(a, b, t.weight, row, width);
    }
  }
}

}  // namespace qvn
