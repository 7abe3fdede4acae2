// The overlay over the presented picture, the window's and the page's, off
// until asked for: a small map of the grid around the player from above with
// the view cone, this frame's rays and the doors (Tab), and a status line with
// the pose, the cell, the frame, the rate frames are presented at and the pace
// asked for (F3). It is drawn over the picture shown, never into video memory,
// so nothing the program draws, dumps or records changes. Pure drawing into
// pixels, so that every backend shares it and it can be checked without a
// display.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/frame_rate_meter.h"
#include "platform/frame_schedule.h"
#include "platform/overlay_view.h"
#include "platform/scan_codes.h"

namespace qvn {

struct OverlayRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// Where the overlay goes in a picture of the given size, in its pixels: the
// map in the top right corner, the line along the bottom edge. Both lie inside
// the picture, which is drawn anew every frame: whatever the overlay covered
// shows again in the next frame drawn without it.
struct OverlayLayout {
  OverlayRect map, line;
  int cellPixels;  // a cell's side on the map
  int textScale;   // screen pixels to a font pixel
};
OverlayLayout LayOutOverlay(int pictureWidth, int pictureHeight);

// Cells across the map, about the player; the view describes a few more, for
// the edges as the map scrolls with the player.
inline constexpr int OverlayMapCells = 15;
static_assert(OverlayView::Span >= OverlayMapCells + 2);

enum OverlayInk {
  InkPanel,
  InkBorder,
  InkOutside,  // beyond the grid
  InkEmpty,
  InkWall,
  InkDoorShut,
  InkDoorOpen,
  InkRayX,  // a ray that met a line of constant x
  InkRayY,
  InkCone,
  InkPlayer,
  InkText,
  OverlayInkCount,
};
// Every ink as 0xAARRGGBB.
extern const std::array<uint32_t, OverlayInkCount> OverlayInkColors;

// A picture of 32-bit pixels, rows `pitch` bytes apart.
struct PixelPicture {
  uint8_t* pixels;
  int pitch, width, height;
};

// The status line: pose, cell and frame from `view` (left out without one),
// `rate` frames a second presented ("--" before it is measured) and the pace.
std::string OverlayLineText(const OverlayView* view, std::optional<double> rate, FramePace pace);

// `inks` holds every ink in the picture's pixel format. Each writes only
// inside its rectangle of the layout.
void DrawOverlayMap(PixelPicture picture, const OverlayLayout& layout, const OverlayView& view,
                    const uint32_t* inks);
void DrawOverlayLine(PixelPicture picture, const OverlayLayout& layout, const std::string& text,
                     const uint32_t* inks);

// One part of the overlay in a picture of its own, for a backend that lays
// the parts over its picture itself (the page, whose picture the browser
// scales): where it goes in the picture and its pixels, `where.w` a row.
struct OverlayPart {
  OverlayRect where;  // empty when the part is not shown
  std::vector<uint32_t> pixels;
};

// The keys that toggle the map and the line, as USB usages (SDL's scancodes).
inline constexpr KeyUsage OverlayMapKey = 0x2B;   // Tab
inline constexpr KeyUsage OverlayLineKey = 0x3C;  // F3

// How long a notice stays on the line: long enough to read a path.
inline constexpr int64_t OverlayNoticeNanoseconds = 3'000'000'000;

// `text` cut to `columns` characters by dropping its start, where a path
// says least: "...ES/QVNTUT8-000042.PNG".
std::string FitOverlayText(const std::string& text, int columns);

// What is toggled on, the engine's state to show and the rate measured.
class PictureOverlay {
 public:
  void ToggleMap() { map_ = !map_; }
  void ToggleLine();
  // A line shown in place of the status line for a moment from `now`
  // (where a screenshot went), whether the line is toggled on or not.
  void ShowNotice(std::string text, int64_t now);
  bool Shown() const { return map_ || line_ || !notice_.empty(); }
  // Whether `key` is one of the overlay's, which never reach the program nor
  // its recording; a press that is not a repeat toggles its part.
  bool TakeKey(KeyUsage key, bool newPress);

  // Once per presentation before the overlay is drawn, only while shown:
  // asks `source` (when there is one) for the engine's state and counts the
  // presentation, made at `now`, toward the rate.
  void Prepare(OverlayFill source, int64_t now);
  // Over the picture just drawn.
  void Draw(PixelPicture picture, const uint32_t* inks, FramePace pace) const;
  // What Draw would draw over a picture of `width` x `height`, as its two
  // parts; a part toggled off (or a map with nothing to show) comes out empty.
  void DrawParts(int width, int height, const uint32_t* inks, FramePace pace, OverlayPart& map,
                 OverlayPart& line) const;

 private:
  // The notice while there is one, else the status line while toggled on,
  // else nothing.
  std::string LineText(const OverlayLayout& layout, FramePace pace) const;

  bool map_ = false, line_ = false;
  std::string notice_;
  int64_t noticeUntil_ = 0;
  bool described_ = false;
  OverlayView view_;
  FrameRateMeter meter_;
};

}  // namespace qvn
