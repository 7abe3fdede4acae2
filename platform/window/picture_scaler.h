// The 320 x 200 screen drawn at the window's size on the processor: through
// the colour registers, enlarged sharply by whole factors, then smoothly (one
// linear step, as a graphics card's bilinear filter does it) to the 4:3
// picture. One pass over the output, so that presenting a frame costs a
// fraction of a millisecond even where the display has no graphics card.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/presentation.h"

namespace qvn {

// Where an output pixel takes its colour from along one axis: screen pixel
// `first` alone when `weight` is 0, else first * (256 - weight) + second * weight
// over 256, per colour channel.
struct ScaleTap {
  uint16_t first, second, weight;
};

// The taps of an axis: `screen` pixels enlarged by a whole factor to
// `scaled`, sampled linearly at the centres of `output` pixels with the edge
// pixels repeated beyond the edges.
std::vector<ScaleTap> AxisTaps(int screen, int scaled, int output);

// 32-bit pixels of any layout with 8 bits a channel, which the blends keep.
void ExpandPixels(const uint8_t* indices, const uint32_t* colors, uint32_t* out, int count);
uint32_t BlendPixel(uint32_t a, uint32_t b, int weight);
void BlendRows(const uint32_t* a, const uint32_t* b, int weight, uint32_t* out, int count);

class PictureScaler {
 public:
  // Prepares the taps for the layout's picture; cheap when it is unchanged.
  void SetLayout(const PictureLayout& layout);

  // Draws `screen` (ScreenWidth x ScreenHeight palette indices) through
  // `colors` into the layout's width x height pixels at `out`, rows `pitch`
  // bytes apart. Nothing outside the picture is written.
  void Draw(const uint8_t* screen, const uint32_t* colors, uint8_t* out, int pitch);

  // The same picture, drawing only the rows and columns that show screen
  // pixels changed since the last DrawChanges to the same place, as long as
  // nothing else has written there since; everything when the colours, the
  // layout or the place changed, or after Forget.
  void DrawChanges(const uint8_t* screen, const uint32_t* colors, uint8_t* out, int pitch);
  void Forget() { drawn_ = false; }

 private:
  // Screen row y over screen columns from .. to - 1, at the picture's width.
  const uint32_t* ScreenRow(int y, const uint8_t* screen, const uint32_t* colors, int from, int to);
  void DrawRows(const uint8_t* screen, const uint32_t* colors, uint8_t* out, int pitch, const bool* changed,
                int from, int to);

  PictureLayout layout_{};
  bool ready_ = false;
  int wholeFactor_ = 0;  // across, when no column needs smoothing; else 0
  std::vector<ScaleTap> columns_, rows_;
  // Screen rows at the picture's width; two suffice, as output rows walk down
  // the screen and blend at most neighbours.
  std::vector<uint32_t> rowPixels_[2];
  int rowOf_[2] = {-1, -1};
  uint32_t expanded_[ScreenWidth];
  // What DrawChanges drew last, and where.
  bool drawn_ = false;
  std::vector<uint8_t> drawnScreen_;
  uint32_t drawnColors_[256] = {};
  uint8_t* drawnOut_ = nullptr;
  int drawnPitch_ = 0;
};

}  // namespace qvn
