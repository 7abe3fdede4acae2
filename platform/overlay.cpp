#include "platform/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "draw/door_bar.h"
#include "draw/floor_div.h"
#include "draw/line_pixels.h"
#include "draw/pixel_font.h"

namespace qvn {

const std::array<uint32_t, OverlayInkCount> OverlayInkColors = {
    0xFF101014,  // panel
    0xFFD0D0D8,  // border
    0xFF000000,  // outside
    0xFF242428,  // empty
    0xFF8C8C96,  // wall
    0xFFE0A030,  // door, shut part
    0xFF40DC40,  // door, part slid open
    0xFFFFD000,  // ray, x lines
    0xFF00E0FF,  // ray, y lines
    0xFFFFFFFF,  // view cone
    0xFFFF3030,  // player
    0xFFE0E0E0,  // text
};

namespace {

OverlayRect Intersect(const OverlayRect& a, const OverlayRect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Writes into one rectangle of a picture and nowhere else.
class Pen {
 public:
  Pen(PixelPicture picture, const OverlayRect& clip)
      : p_(picture), clip_(Intersect(clip, {0, 0, picture.width, picture.height})) {}

  void Put(int x, int y, uint32_t pixel) const {
    if (clip_.Contains(x, y)) Row(y)[x] = pixel;
  }
  void Fill(const OverlayRect& r, uint32_t pixel) const {
    const OverlayRect in = Intersect(r, clip_);
    for (int y = in.y; y < in.y + in.h; ++y) std::fill_n(Row(y) + in.x, in.w, pixel);
  }
  // The part of the line inside the clip; its far end is cut first, so that
  // a ray thousands of pixels long costs only the pixels shown.
  void Line(int x0, int y0, int x1, int y1, uint32_t pixel) const {
    if (ClipEnd(x0, y0, x1, y1)) LineInside(x0, y0, x1, y1, pixel);
  }
  // A line already cut to the clip.
  void LineInside(int x0, int y0, int x1, int y1, uint32_t pixel) const {
    ForEachLinePixel(x0, y0, x1, y1, [&](int x, int y) { Put(x, y, pixel); });
  }
  void Text(int x, int y, int scale, const std::string& text, uint32_t pixel) const {
    ForEachLitPixel(text, x, y, scale, (GlyphWidth + 1) * scale,
                    [&](int px, int py) { Fill({px, py, scale, scale}, pixel); });
  }
  // Moves (x1, y1) back along the line to the clip's edge, for a line that
  // starts inside it; false when (x0, y0) is outside.
  bool ClipEnd(int x0, int y0, int& x1, int& y1) const;

 private:
  uint32_t* Row(int y) const {
    return reinterpret_cast<uint32_t*>(p_.pixels + static_cast<ptrdiff_t>(y) * p_.pitch);
  }
  PixelPicture p_;
  OverlayRect clip_;
};

bool Pen::ClipEnd(int x0, int y0, int& x1, int& y1) const {
  if (!clip_.Contains(x0, y0)) return false;
  double t = 1.0;
  const double dx = x1 - x0, dy = y1 - y0;
  const double left = clip_.x, right = clip_.x + clip_.w - 1;
  const double top = clip_.y, bottom = clip_.y + clip_.h - 1;
  if (dx > 0) t = std::min(t, (right - x0) / dx);
  if (dx < 0) t = std::min(t, (left - x0) / dx);
  if (dy > 0) t = std::min(t, (bottom - y0) / dy);
  if (dy < 0) t = std::min(t, (top - y0) / dy);
  x1 = x0 + static_cast<int>(std::floor(dx * t + 0.5));
  y1 = y0 + static_cast<int>(std::floor(dy * t + 0.5));
  return true;
}

// The map's pixels of world coordinates: the player at the middle of the
// map, one cell `cellPixels` across.
struct MapScale {
  int centreX, centreY, cellPixels, unitsPerCell;
  uint16_t x, y;
  int PixelX(int wx) const { return centreX + FloorDiv((wx - x) * cellPixels, unitsPerCell); }
  int PixelY(int wy) const { return centreY + FloorDiv((wy - y) * cellPixels, unitsPerCell); }
};

bool IsDoor(OverlayCell c) {
  return c == OverlayCell::DoorAlongX || c == OverlayCell::DoorAlongY || c == OverlayCell::DoorCross;
}

void DrawDoor(const Pen& pen, const OverlayRect& cell, const OverlayDoor& door, const uint32_t* inks) {
  ForEachDoorBarRect(cell.x, cell.y, cell.w, door.slide, door.alongX, door.alongY, door.openAtHighY,
                     [&](int x, int y, int w, int h, bool shut) {
                       pen.Fill({x, y, w, h}, inks[shut ? InkDoorShut : InkDoorOpen]);
                     });
}

std::string Decimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

}  // namespace

OverlayLayout LayOutOverlay(int pictureWidth, int pictureHeight) {
  OverlayLayout l{};
  const OverlayRect picture{0, 0, std::max(pictureWidth, 0), std::max(pictureHeight, 0)};
  l.cellPixels = std::max(2, pictureWidth / 80);
  l.textScale = std::max(1, pictureHeight / 360);
  const int margin = std::max(1, pictureWidth / 160);
  const int side = OverlayMapCells * l.cellPixels + 2 * std::max(1, l.cellPixels / 5);
  l.map = Intersect({pictureWidth - margin - side, margin, side, side}, picture);
  const int lineHeight = (GlyphHeight + 4) * l.textScale;
  l.line = Intersect({0, pictureHeight - lineHeight, pictureWidth, lineHeight}, picture);
  return l;
}

std::string OverlayLineText(const OverlayView* v, std::optional<double> rate, FramePace pace) {
  std::string text;
  if (v)
    text = "X " + std::to_string(v->x) + "  Y " + std::to_string(v->y) + "  ANGLE " +
           std::to_string(v->angle) + "  CELL " + std::to_string(v->cellX) + "," +
           std::to_string(v->cellY) + "  FRAME " + std::to_string(v->frame) + "  ";
  text += (rate ? Decimal(*rate) : std::string("--")) + " FPS  PACE ";
  switch (pace.mode) {
    case FramePace::Mode::Rate: text += std::to_string(pace.rate) + " FPS"; break;
    case FramePace::Mode::Unpaced: text += "MAX"; break;
    case FramePace::Mode::Display: text += "DISPLAY"; break;
  }
  return text;
}

void DrawOverlayMap(PixelPicture picture, const OverlayLayout& layout, const OverlayView& v,
                    const uint32_t* inks) {
  const Pen frame(picture, layout.map);
  const OverlayRect& r = layout.map;
  const int border = std::max(1, layout.cellPixels / 5);
  frame.Fill({r.x, r.y, r.w, border}, inks[InkBorder]);
  frame.Fill({r.x, r.y + r.h - border, r.w, border}, inks[InkBorder]);
  frame.Fill({r.x, r.y, border, r.h}, inks[InkBorder]);
  frame.Fill({r.x + r.w - border, r.y, border, r.h}, inks[InkBorder]);
  // The cells cover the inside whole: the view describes more than it shows.
  const OverlayRect inner{r.x + border, r.y + border, r.w - 2 * border, r.h - 2 * border};
  const Pen pen(picture, inner);
  const int cp = layout.cellPixels;
  const int units = std::max(1, v.unitsPerCell);
  const MapScale m{inner.x + inner.w / 2, inner.y + inner.h / 2, cp, units, v.x, v.y};
  auto cellRect = [&](int cellX, int cellY) {
    return OverlayRect{m.PixelX((cellX - 1) * units), m.PixelY((cellY - 1) * units), cp, cp};
  };
  auto recordOf = [&](int cellX, int cellY) -> const OverlayDoor* {
    for (int d = 0; d < v.doorCount && d < OverlayView::MaxDoors; ++d)
      if (v.doors[d].cellX == cellX && v.doors[d].cellY == cellY) return &v.doors[d];
    return nullptr;
  };

  for (int row = 0; row < OverlayView::Span; ++row)
    for (int column = 0; column < OverlayView::Span; ++column) {
      const OverlayCell c = v.cells[row][column];
      const OverlayInk ink = c == OverlayCell::Outside ? InkOutside
                             : c == OverlayCell::Wall  ? InkWall
                                                       : InkEmpty;
      pen.Fill(cellRect(v.firstCellX + column, v.firstCellY + row), inks[ink]);
    }

  const int px = m.PixelX(v.x), py = m.PixelY(v.y);
  auto spoke = [&](double angle, int length, OverlayInk ink) {
    pen.Line(px, py, px + static_cast<int>(std::lround(length * std::cos(angle))),
             py + static_cast<int>(std::lround(length * std::sin(angle))), inks[ink]);
  };
  // The cone's edges run on past the walls to the map's edge; the rays over
  // them end where they met a wall.
  spoke(v.coneFirst, 2 * OverlayMapCells * cp, InkCone);
  spoke(v.coneLast, 2 * OverlayMapCells * cp, InkCone);
  // Neighbouring rays mostly end at one pixel of the map, and then are one
  // line: each is drawn once.
  int lastX = px, lastY = py, lastSide = -1;
  for (int r = 0; r < v.rayCount && r < OverlayView::MaxRays; ++r) {
    const OverlayRay& ray = v.rays[r];
    int x = m.PixelX(ray.x), y = m.PixelY(ray.y);
    if (!pen.ClipEnd(px, py, x, y) || (x == lastX && y == lastY && ray.side == lastSide)) continue;
    pen.LineInside(px, py, x, y, inks[ray.side == 1 ? InkRayX : InkRayY]);
    lastX = x, lastY = y, lastSide = ray.side;
  }
  // The doors over the rays, so that a door's slide shows where rays pass it.
  for (int row = 0; row < OverlayView::Span; ++row)
    for (int column = 0; column < OverlayView::Span; ++column) {
      const OverlayCell c = v.cells[row][column];
      const int cellX = v.firstCellX + column, cellY = v.firstCellY + row;
      // A moving door is drawn from its record below; one at rest is shut.
      if (!IsDoor(c) || recordOf(cellX, cellY)) continue;
      const OverlayDoor shut{static_cast<uint8_t>(cellX), static_cast<uint8_t>(cellY), 0,
                             c != OverlayCell::DoorAlongY, c != OverlayCell::DoorAlongX, false};
      DrawDoor(pen, cellRect(cellX, cellY), shut, inks);
    }
  // A door held open has an empty cell and still its record.
  for (int d = 0; d < v.doorCount && d < OverlayView::MaxDoors; ++d)
    DrawDoor(pen, cellRect(v.doors[d].cellX, v.doors[d].cellY), v.doors[d], inks);

  spoke(v.facing, std::max(4, 3 * cp / 2), InkPlayer);
  const int dot = std::max(3, cp / 2) | 1;
  pen.Fill({px - dot / 2, py - dot / 2, dot, dot}, inks[InkPlayer]);
}

void DrawOverlayLine(PixelPicture picture, const OverlayLayout& layout, const std::string& text,
                     const uint32_t* inks) {
  const Pen pen(picture, layout.line);
  pen.Fill(layout.line, inks[InkPanel]);
  const int s = layout.textScale;
  pen.Text(layout.line.x + 2 * s, layout.line.y + 2 * s, s, text, inks[InkText]);
}

void PictureOverlay::ToggleLine() {
  line_ = !line_;
  // A rate measured before the line was hidden is out of date.
  if (line_) meter_.Restart();
}

std::string FitOverlayText(const std::string& text, int columns) {
  if (static_cast<int>(text.size()) <= columns) return text;
  if (columns <= 3) return text.substr(text.size() - static_cast<size_t>(std::max(columns, 0)));
  return "..." + text.substr(text.size() - static_cast<size_t>(columns - 3));
}

void PictureOverlay::ShowNotice(std::string text, int64_t now) {
  notice_ = std::move(text);
  noticeUntil_ = now + OverlayNoticeNanoseconds;
}

void PictureOverlay::Prepare(OverlayFill source, int64_t now) {
  if (!notice_.empty() && now >= noticeUntil_) notice_.clear();
  described_ = source != nullptr;
  if (source) source(view_);
  if (line_) meter_.Presented(now);
}

bool PictureOverlay::TakeKey(KeyUsage key, bool newPress) {
  if (key != OverlayMapKey && key != OverlayLineKey) return false;
  if (newPress) {
    if (key == OverlayMapKey) ToggleMap();
    else ToggleLine();
  }
  return true;
}

std::string PictureOverlay::LineText(const OverlayLayout& layout, FramePace pace) const {
  if (!notice_.empty()) {
    const int columns = (layout.line.w - 4 * layout.textScale) / ((GlyphWidth + 1) * layout.textScale);
    return FitOverlayText(notice_, columns);
  }
  if (!line_) return {};
  return OverlayLineText(described_ ? &view_ : nullptr, meter_.Rate(), pace);
}

void PictureOverlay::Draw(PixelPicture picture, const uint32_t* inks, FramePace pace) const {
  const OverlayLayout layout = LayOutOverlay(picture.width, picture.height);
  if (map_ && described_) DrawOverlayMap(picture, layout, view_, inks);
  const std::string line = LineText(layout, pace);
  if (!line.empty()) DrawOverlayLine(picture, layout, line, inks);
}

void PictureOverlay::DrawParts(int width, int height, const uint32_t* inks, FramePace pace,
                               OverlayPart& map, OverlayPart& line) const {
  const OverlayLayout layout = LayOutOverlay(width, height);
  // Each part is drawn as in the whole picture, the layout moved so that its
  // rectangle starts at the part's first pixel: the drawing inside a
  // rectangle depends only on the rectangle.
  auto part = [&](bool shown, const OverlayRect& where, OverlayPart& out, auto draw) {
    out.where = shown ? where : OverlayRect{};
    out.pixels.assign(static_cast<size_t>(out.where.w) * out.where.h, 0);
    if (out.pixels.empty()) return;
    OverlayLayout moved = layout;
    moved.map = {layout.map.x - where.x, layout.map.y - where.y, layout.map.w, layout.map.h};
    moved.line = {layout.line.x - where.x, layout.line.y - where.y, layout.line.w, layout.line.h};
    draw(PixelPicture{reinterpret_cast<uint8_t*>(out.pixels.data()), out.where.w * 4, out.where.w, out.where.h},
         moved);
  };
  part(map_ && described_, layout.map, map, [&](PixelPicture p, const OverlayLayout& l) {
    DrawOverlayMap(p, l, view_, inks);
  });
  const std::string text = LineText(layout, pace);
  part(!text.empty(), layout.line, line, [&](PixelPicture p, const OverlayLayout& l) {
    DrawOverlayLine(p, l, text, inks);
  });
}

}  // namespace qvn
