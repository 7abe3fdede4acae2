/*
 * Turns a screen of palette indices into 32-bit pixels at the picture's size. SetLayout works out
 * which one or two screen pixels each output column and row takes, and in what proportion, so it
 * must come before drawing. Draw and DrawChanges both go through DrawRows, which walks the output
 * downwards, fetches screen rows through the two-row cache of ScreenRow, and blends, enlarges or
 * copies them into place. DrawChanges also keeps the last screen, colours and target, to narrow
 * the next call's work.
 */
#include "platform/window/picture_scaler.h"

#include <algorithm>
#include <cstring>

#include "platform/sse2.h"

namespace qvn {

// With 320 pixels enlarged to 960 and sampled at 1024, output pixel 3 has num 5696 over den 2048:
// enlarged pixel 2 and a remainder of 1600, which is weight 200. Enlarged pixels 2 and 3 lie in
// screen pixels 0 and 1, so the tap is {0, 1, 200}.
std::vector<ScaleTap> AxisTaps(int screen, int scaled, int output) {
  std::vector<ScaleTap> taps(static_cast<size_t>(std::max(output, 0)));
  const int factor = std::max(1, scaled / screen);
  const int64_t den = 2 * int64_t{output};
  for (int o = 0; o < output; ++o) {
    // The output pixel's centre in the enlarged picture, less half a pixel:
    // t = ((o + 0.5) * scaled / output - 0.5), kept as num / den.
    const int64_t num = (2 * int64_t{o} + 1) * scaled - output;
    // Rounds down below zero too, where plain division would round towards zero and leave a
    // negative weight. In the example above, output pixel 0 has num -64, hence i = -1 and weight
    // 248.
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
    // Two enlarged copies of one screen pixel have nothing to blend; weight 0 lets the drawing
    // copy the pixel and fetch a single row.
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

// `weight` runs from 0 to 256. The two shares add up to 256, so a channel never exceeds 255 or
// carries into its neighbour, and equal colours come out unchanged. Channels 0 and 255 at weight
// 200 give (51000 + 128) >> 8 = 199.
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
      // The shift must be the logical one: sums reach 65408, which an arithmetic shift would take
      // for negative numbers.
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
  int i = 0;
#if QVN_SSE2
  if constexpr (Factor == 3) {
    // Four pixels become twelve in three stores, past the caches where they
    // are aligned: the picture is far larger than they are, and its next
    // reader is the display's server.
    auto put = [](uint32_t* at, __m128i v, bool aligned) {
      if (aligned) _mm_stream_si128(reinterpret_cast<__m128i*>(at), v);
      else _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v);
    };
    // One test serves the whole row, since each step moves `out` by 48 bytes, a multiple of 16. A
    // streamed store to an unaligned address would fault.
    const bool aligned = (reinterpret_cast<uintptr_t>(out) & 15) == 0;
    for (; i + 4 <= count; i += 4, out += 12) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
      // The shuffle lists its lanes from the highest down: pixels A B C D leave as AAAB, BBCC,
      // CDDD.
      put(out, _mm_shuffle_epi32(p, _MM_SHUFFLE(1, 0, 0, 0)), aligned);
      put(out + 4, _mm_shuffle_epi32(p, _MM_SHUFFLE(2, 2, 1, 1)), aligned);
      put(out + 8, _mm_shuffle_epi32(p, _MM_SHUFFLE(3, 3, 3, 2)), aligned);
    }
  }
#endif
  // Factor 0 stands for a factor known only at run time. At three times across with SSE2, this
  // loop takes just the last pixels short of a group of four.
  for (; i < count; ++i, out += Factor ? Factor : factor)
    for (int k = 0; k < (Factor ? Factor : factor); ++k) out[k] = in[i];
}

void RepeatBy(int factor, const uint32_t* in, uint32_t* out, int count) {
  switch (factor) {
    case 1: std::memcpy(out, in, sizeof(uint32_t) * size_t(count)); break;
    case 2: Repeat<2>(in, out, count); break;
    case 3: Repeat<3>(in, out, count); break;
    case 4: Repeat<4>(in, out, count); break;
    default: Repeat<0>(in, out, count, factor); break;
  }
}

}  // namespace

void PictureScaler::SetLayout(const PictureLayout& layout) {
  // The position is not compared, as the taps depend on the sizes alone.
  if (ready_ && layout.width == layout_.width && layout.height == layout_.height &&
      layout.scaledWidth == layout_.scaledWidth && layout.scaledHeight == layout_.scaledHeight)
    return;
  layout_ = layout;
  columns_ = AxisTaps(ScreenWidth, layout.scaledWidth, layout.width);
  rows_ = AxisTaps(ScreenHeight, layout.scaledHeight, layout.height);
  const bool sharpAcross = layout.scaledWidth == layout.width;
  // A picture 960 wide gives 3; one 1024 wide is enlarged to 960 first, so it gives 0 and goes
  // through the column taps.
  wholeFactor_ = sharpAcross ? layout.width / ScreenWidth : 0;
  for (int k = 0; k < 2; ++k) {
    rowPixels_[k].assign(static_cast<size_t>(layout.width), 0);
    rowOf_[k] = -1;
  }
  drawn_ = false;
  ready_ = true;
}

// The returned row stays valid until its slot is reused. DrawRows may hold the first row of a
// blend while fetching the second: the other slot holds an earlier row, or the second one already.
const uint32_t* PictureScaler::ScreenRow(int y, const uint8_t* screen, const uint32_t* colors, int from,
                                         int to) {
  for (int k = 0; k < 2; ++k)
    if (rowOf_[k] == y) return rowPixels_[k].data();
  // Rows are asked for in growing order: the older one of the two goes.
  const int k = rowOf_[0] < rowOf_[1] ? 0 : 1;
  rowOf_[k] = y;
  uint32_t* out = rowPixels_[k].data();
  if (wholeFactor_) {
    // At the screen's width: the rows are blended before they are enlarged.
    ExpandPixels(screen + y * ScreenWidth + from, colors, out + from, to - from);
    return out;
  }
  // The column range is ignored here, because a smoothed column may need a neighbour outside it.
  ExpandPixels(screen + y * ScreenWidth, colors, expanded_, ScreenWidth);
  for (size_t x = 0; x < columns_.size(); ++x) {
    const ScaleTap& t = columns_[x];
    out[x] = t.weight ? BlendPixel(expanded_[t.first], expanded_[t.second], t.weight) : expanded_[t.first];
  }
  return out;
}

void PictureScaler::DrawRows(const uint8_t* screen, const uint32_t* colors, uint8_t* out, int pitch,
                             const bool* changed, int from, int to) {
  rowOf_[0] = rowOf_[1] = -1;  // the screen and the colours are new each time
  // Across by a whole factor, a row of the picture is a blend of two screen
  // rows enlarged, which is the enlarged blend: blending at the screen's width
  // does a third of the work at three times across. Otherwise every column.
  const int f = wholeFactor_;
  const int first = f ? from : 0;
  const int count = f ? to - from : layout_.width;
  for (size_t y = 0; y < rows_.size(); ++y) {
    const ScaleTap& t = rows_[y];
    // An output row is stale if either screen row it blends has changed.
    if (!changed[t.first] && (t.weight == 0 || !changed[t.second])) continue;
    uint32_t* row = reinterpret_cast<uint32_t*>(out + static_cast<ptrdiff_t>(y) * pitch) + (f ? from * f : 0);
    const uint32_t* a = ScreenRow(t.first, screen, colors, from, to) + first;
    const uint32_t* line = a;
    if (t.weight != 0) {
      const uint32_t* b = ScreenRow(t.second, screen, colors, from, to) + first;
      if (!f) {
        BlendRows(a, b, t.weight, row, count);
        continue;
      }
      // `expanded_` is free as scratch space here: ScreenRow uses it only when there is no whole
      // factor.
      BlendRows(a, b, t.weight, expanded_, count);
      line = expanded_;
    }
    if (f) RepeatBy(f, line, row, count);
    else std::memcpy(row, line, static_cast<size_t>(count) * sizeof(uint32_t));
  }
#if QVN_SSE2
  _mm_sfence();  // the streamed stores are seen before the picture is shown
#endif
}

// The record kept by DrawChanges is not updated, so call Forget before using DrawChanges on the
// same pixels again.
void PictureScaler::Draw(const uint8_t* screen, const uint32_t* colors, uint8_t* out, int pitch) {
  bool all[ScreenHeight];
  std::fill(std::begin(all), std::end(all), true);
  DrawRows(screen, colors, out, pitch, all, 0, ScreenWidth);
}

void PictureScaler::DrawChanges(const uint8_t* screen, const uint32_t* colors, uint8_t* out, int pitch) {
  const size_t screenBytes = size_t{ScreenWidth} * ScreenHeight;
  const bool same = drawn_ && out == drawnOut_ && pitch == drawnPitch_ &&
                    std::memcmp(colors, drawnColors_, sizeof drawnColors_) == 0;
  drawnScreen_.resize(screenBytes);
  bool changed[ScreenHeight];
  int from = ScreenWidth, to = 0;
  for (int y = 0; y < ScreenHeight; ++y) {
    const uint8_t* now = screen + y * ScreenWidth;
    const uint8_t* before = drawnScreen_.data() + y * ScreenWidth;
    changed[y] = !same || std::memcmp(now, before, ScreenWidth) != 0;
    if (!changed[y]) continue;
    int left = 0, right = ScreenWidth;
    // The row is known to differ somewhere, which is what stops both scans.
    if (same) {
      while (now[left] == before[left]) ++left;
      while (now[right - 1] == before[right - 1]) --right;
    }
    from = std::min(from, left);
    to = std::max(to, right);
  }
  // Whole groups of four screen columns keep the enlarged stores aligned.
  from &= ~3;
  // If only column 5 changed, the range 5 to 6 becomes 4 to 8; at three times across it starts 48
  // bytes into the row, still a multiple of 16. With no change at all it stays empty and nothing
  // is drawn.
  to = std::min(ScreenWidth, (to + 3) & ~3);
  if (from < to) DrawRows(screen, colors, out, pitch, changed, from, to);
  // Recorded only after the comparison and the drawing, which need the previous screen.
  std::memcpy(drawnScreen_.data(), screen, screenBytes);
  std::memcpy(drawnColors_, colors, sizeof drawnColors_);
  drawnOut_ = out;
  drawnPitch_ = pitch;
  drawn_ = true;
}

}  // namespace qvn
