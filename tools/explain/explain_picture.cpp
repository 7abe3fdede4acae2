/*
 * Draws one recorded frame as an annotated picture, working from the record alone.
 * DrawExplainPicture first has LayOutExplain choose the part of the grid to show and place the
 * panels, since the image size follows from that. ExplainRays then turns the hits into panel
 * pixels, and the top-down panel, the enlarged frame with its ticks and labels, and the legend are
 * painted into the same image. The same column range goes to the layout, the rays and the frame
 * panel, so that they agree on what is explained.
 */
#include "tools/explain/explain_picture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "draw/floor_div.h"
#include "draw/pixel_font.h"
#include "tools/pictures/grid_art.h"
#include "world/framebuffer.h"

namespace qvn::tool {

namespace {

constexpr int Margin = 8;
constexpr int PanelTop = 30;
constexpr int TopDownBox = 400;  // the square the top-down panel is centred in
constexpr int MaxCellPixels = 32;
constexpr int Gap = 12;
constexpr int TickTall = 12, TickShort = 6;
// Room for the three lines a label can have (column, hit cell, texture column) and a gap of 3
// pixels.
constexpr int LabelLevelHeight = 3 * TextLineHeight + 3;
constexpr int LegendRows = 6;
constexpr int LegendColumnWidth = (TopDownBox + Gap + ScreenWidth * FrameScale) / 3;

constexpr Rgb GridLine{52, 52, 58};
constexpr Rgb NoHit{255, 64, 160};
constexpr Rgb PlayerColour{255, 48, 48};
constexpr Rgb ConeColour{255, 255, 255};
constexpr Rgb DoorOpenColour{64, 220, 64};

// World units to a 1-based cell: 0..63 give 1 and 64 gives 2. A coordinate outside the map is
// clamped to the nearest edge cell.
int CellOf(int w) { return std::clamp(w / CellUnits + 1, 1, GridSize); }

const char* DoorStateName(uint8_t state) {
  switch (state) {
    case DoorOpening: return "OPENING";
    case DoorHeldOpen: return "HELD OPEN";
    case DoorClosing: return "CLOSING";
    default: return "?";
  }
}

// Cells lo..hi (inclusive, 1-based) grown to `count` cells within the grid.
int FirstOfGrown(int lo, int hi, int count) {
  // The extra cells are split between both sides, an odd one going to the high side: 10..14 grown
  // to 12 cells starts at 7 and ends at 18.
  const int first = lo - (count - (hi - lo + 1)) / 2;
  // Near an edge the run slides back inside the grid instead of shrinking. The bounds are in order
  // only while count is at most GridSize, which LayOutExplain sees to.
  return std::clamp(first, 1, GridSize + 1 - count);
}

// Paints in layers, later ones covering earlier: cells, interpolated rays, exact rays, their end
// dots, the view cone, the player and last the outline. Moving a step changes what stays visible
// where they overlap.
void DrawTopDown(RgbImage& image, const FrameRecord& r, const TopDownView& view,
                 const std::vector<ExplainedRay>& rays) {
  const int cp = view.cellPixels;
  for (int x = view.firstCellX; x < view.firstCellX + view.cellsWide; ++x)
    for (int y = view.firstCellY; y < view.firstCellY + view.cellsHigh; ++y) {
      const Rect cell = view.CellRect(x, y);
      const uint8_t code = r.level.Cells[x - 1][y - 1];
      // The record the tracers find for the cell.
      const uint8_t d = FindDoor(r.doors, static_cast<uint8_t>(x), static_cast<uint8_t>(y));
      // Door records count from 1, so an index of 0 means that the cell has none.
      const DoorSlot* door = d ? &r.doors.Slots[d] : nullptr;
      // A wall's cell code is also the index of its texture slot, and the bound by MaxCellCode
      // keeps other codes from being used as one.
      if (!Passable(code) && code <= MaxCellCode) {
        PaintWall(image, cell, r.slots[code].colour, false);
        continue;
      }
      FillRect(image, cell, EmptyCellColour);
      // In a small cell the lines would drown the content: at 4 pixels they would take 7 of the
      // 16.
      if (cp >= 6) {
        FillRect(image, {cell.x, cell.y, cell.w, 1}, GridLine);
        FillRect(image, {cell.x, cell.y, 1, cell.h}, GridLine);
      }
      // A door held open has an empty cell and still its record.
      if (code == CellDoor || door) {
        // A door cell without a record is drawn with a slide of 0.
        DoorLook look{r.slots[DoorTextureSlot].colour, DoorOpenColour, door ? door->Slide : uint8_t(0),
                      DoorOpensAtHighY(x, r.pose.x)};
        PaintDoor(image, cell, DoorAxesOf(r.level, x, y), look);
      }
    }

  const Rect area = view.Area();
  for (int pass = 0; pass < 2; ++pass)  // the exact rays over the interpolated ones
    for (const ExplainedRay& ray : rays)
      if (ray.exact == (pass == 1))
        DrawLine(image, ray.fromX, ray.fromY, ray.toX, ray.toY, RayColour(ray.side, ray.exact), area);
  // A 3 by 3 dot marks where an exact ray ends. Each pixel is tested against the panel, because a
  // hit point on its edge would put part of the dot outside.
  for (const ExplainedRay& ray : rays)
    if (ray.exact)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (area.Contains(ray.toX + dx, ray.toY + dy))
            PutPixel(image, ray.toX + dx, ray.toY + dy, RayColour(ray.side, true));

  const int px = view.PixelX(r.pose.x), py = view.PixelY(r.pose.y);
  // A record without a turn length falls back to 1302, which also keeps the division below from
  // being by zero.
  const double turn = r.anglesPerTurn ? r.anglesPerTurn : 1302;
  // Angle 0 points right and growing angles turn towards higher Y, which is down in the picture.
  // With 1302 to the turn, angle 217 is 60 degrees, so a length of 30 ends 15 pixels right and 26
  // down.
  auto spoke = [&](int angle, int length, Rgb colour) {
    const double a = 2.0 * std::numbers::pi * angle / turn;
    DrawLine(image, px, py, px + static_cast<int>(std::lround(length * std::cos(a))),
             py + static_cast<int>(std::lround(length * std::sin(a))), colour, area);
  };
  // Two cells long but never under 28 pixels, so the cone stays readable when the cells are tiny:
  // 64 at 32 pixels a cell, 28 at 4.
  const int cone = std::max(28, 2 * cp);
  spoke(r.firstRayAngle, cone, ConeColour);
  // Neighbouring columns are one angle step apart, so the last ray lies ViewColumns - 1 steps
  // after the first.
  spoke(r.firstRayAngle + ViewColumns - 1, cone, ConeColour);
  spoke(r.pose.angle, cone * 2 / 3, PlayerColour);
  FillRect(image, {px - 2, py - 2, 5, 5}, PlayerColour);
  OutlineRect(image, {area.x - 1, area.y - 1, area.w + 2, area.h + 2}, PictureFaint);
}

void DrawFramePanel(RgbImage& image, const FrameRecord& r, const ExplainLayout& layout,
                    ColumnRange range) {
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x) {
      Rgb c = DacRgb(r.dac[r.page[y * PageWidth + x]]);
      // Negative left of the view window and at least ViewColumns right of it. Those pixels belong
      // to no column and are never dimmed.
      const int column = x - ViewWindow.left;
      // Columns left out of the explanation are dimmed.
      if (!range.Whole() && column >= 0 && column < ViewColumns && !range.Contains(column))
        c = Mix(c, PictureBackground, 176);
      FillRect(image, {layout.frame.x + x * FrameScale, layout.frame.y + y * FrameScale, FrameScale, FrameScale}, c);
    }

  // The range indexes the record's per-column arrays directly, so it has to lie within
  // 0..ViewColumns - 1.
  for (int c = range.first; c <= range.last; ++c) {
    const ColumnHit& hit = r.hits[c];
    const int x = layout.frame.x + (ViewWindow.left + c) * FrameScale;
    const bool exact = HeightIsExact(r.cast, c);
    const Rgb colour = hit.HitCode == 0 ? NoHit : RayColour(hit.Side, exact);
    // A column without a hit gets a tall tick whatever its height, so that it stands out.
    FillRect(image, {x, layout.strip.y, FrameScale, exact || hit.HitCode == 0 ? TickTall : TickShort}, colour);
    if (c % LabelEvery != 0) continue;
    // Labels alternate between two levels, columns 0 and 40 above, 20 and 60 below, because
    // neighbours are only 40 pixels apart.
    const int top = layout.labels.y + (c / LabelEvery) % 2 * LabelLevelHeight;
    const int middle = x + FrameScale / 2;
    DrawLine(image, middle, layout.strip.y + TickTall, middle, top - 1, PictureFaint,
             {0, 0, image.width, image.height});
    std::vector<std::string> lines = {"C" + std::to_string(c)};
    if (hit.HitCode == 0) {
      lines.push_back("NO HIT");
    } else {
      lines.push_back(std::to_string(hit.HitCellX) + "," + std::to_string(hit.HitCellY));
      lines.push_back("T" + std::to_string(hit.TexColumn));
    }
    for (size_t i = 0; i < lines.size(); ++i)
      DrawText(image, middle - TextWidth(lines[i]) / 2, top + static_cast<int>(i) * TextLineHeight,
               lines[i], PictureInk);
  }
}

std::string FloorName(const FrameRecord& r) {
  if (!r.floor) return "FLAT FLOOR AND CEILING";
  return r.floorTexture == FloorSlotIcy ? "ICY FLOOR" : "TEXTURED FLOOR";
}

void DrawLegend(RgbImage& image, const FrameRecord& r, const Rect& box) {
  struct Entry {
    Rgb colour;
    std::string text;
  };
  std::vector<Entry> entries = {
      {RayColour(1, true), "RAY, X LINES WON (SIDE 1), EXACT HEIGHT"},
      {RayColour(1, false), "RAY, X LINES WON, HEIGHT INTERPOLATED"},
      {RayColour(2, true), "RAY, Y LINES WON (SIDE 2), EXACT HEIGHT"},
      {RayColour(2, false), "RAY, Y LINES WON, HEIGHT INTERPOLATED"},
      {NoHit, "COLUMN WHOSE RAY MET NO WALL"},
      {PlayerColour, "PLAYER AND FACING"},
      {ConeColour, "60-DEGREE VIEW CONE"},
      {EmptyCellColour, "EMPTY CELL"},
      {r.slots[DoorTextureSlot].colour, "DOOR, SHUT PART (" + r.slots[DoorTextureSlot].file + ")"},
      {DoorOpenColour, "DOOR, PART SLID OPEN"},
  };
  for (int slot = 1; slot <= TextureSlotCount; ++slot) {
    // The door's texture already has its entry in the fixed list above.
    if (slot == DoorTextureSlot) continue;
    const std::string& file = r.slots[slot].file;
    entries.push_back({r.slots[slot].colour,
                       "WALL " + std::to_string(slot) + ": " + (file.empty() ? "NO PICTURE" : file)});
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    // Entries run down one column before starting the next: index 7 lands in the second column,
    // second row. The box is three columns wide, which is 18 entries, and 10 are fixed, so more
    // than 8 wall entries would run out of it.
    const int x = box.x + static_cast<int>(i) / LegendRows * LegendColumnWidth;
    const int y = box.y + static_cast<int>(i) % LegendRows * LegendRowHeight;
    DrawLegendEntry(image, x, y, entries[i].colour, entries[i].text);
  }
  // The 4 pixels and the three text rows from here on are counted in the legend height in
  // LayOutExplain, so a further row has to be added there too.
  int y = box.y + LegendRows * LegendRowHeight + 4;
  DrawText(image, box.x, y,
           "UNDER THE FRAME: ONE TICK PER COLUMN, TALL WHERE THE HEIGHT IS EXACT (A RUN'S END), "
           "SHORT WHERE INTERPOLATED.",
           PictureInk);
  y += LegendRowHeight;
  DrawText(image, box.x, y, "EVERY 20TH COLUMN: C COLUMN, HIT CELL X,Y, T TEXTURE COLUMN.", PictureInk);
  y += LegendRowHeight;
  std::string doors = "MOVING DOORS:";
  if (r.doors.Count == 0) doors += " NONE";
  // Bounded by MaxDoors as well as by the record's count, so that a larger count cannot read past
  // the slots.
  for (int d = 1; d <= r.doors.Count && d <= MaxDoors; ++d) {
    const DoorSlot& door = r.doors.Slots[d];
    doors += std::string(d > 1 ? ";" : "") + " " + std::to_string(door.CellX) + "," +
             std::to_string(door.CellY) + " SLIDE " + std::to_string(door.Slide) + " " +
             DoorStateName(door.State);
  }
  DrawText(image, box.x, y, doors, PictureInk);
}

}  // namespace

// With left 8, firstCellX 3 and 32 pixels a cell, wx 160 is 32 units into the view and gives 8 +
// 16 = 24. Rounding down rather than towards zero keeps a point just left of the view at left - 1
// instead of on its first pixel.
int TopDownView::PixelX(int wx) const {
  return left + FloorDiv((wx - CellUnits * (firstCellX - 1)) * cellPixels, CellUnits);
}

int TopDownView::PixelY(int wy) const {
  return top + FloorDiv((wy - CellUnits * (firstCellY - 1)) * cellPixels, CellUnits);
}

Rgb RayColour(uint8_t side, bool exact) {
  if (side == 1) return exact ? Rgb{255, 208, 0} : Rgb{150, 96, 0};
  return exact ? Rgb{0, 224, 255} : Rgb{0, 100, 176};
}

ExplainLayout LayOutExplain(const FrameRecord& r, ColumnRange range) {
  // Starting from the player's own cell keeps it in view and leaves a valid area even if no column
  // in the range has a hit.
  int loX = CellOf(r.pose.x), hiX = loX, loY = CellOf(r.pose.y), hiY = loY;
  auto take = [&](int cx, int cy) {
    loX = std::min(loX, cx), hiX = std::max(hiX, cx);
    loY = std::min(loY, cy), hiY = std::max(hiY, cy);
  };
  for (int c = range.first; c <= range.last; ++c) {
    if (r.hits[c].HitCode == 0) continue;
    // The hit point's cell and the cell that was hit can differ: a point on the line at 128 falls
    // in cell 3 by CellOf, though the wall may be cell 2. Both are taken so that neither is cut
    // off.
    take(CellOf(r.cast.HitX[c]), CellOf(r.cast.HitY[c]));
    take(std::clamp<int>(r.hits[c].HitCellX, 1, GridSize), std::clamp<int>(r.hits[c].HitCellY, 1, GridSize));
  }
  // One cell of margin, so that a wall's far side shows.
  loX = std::max(loX - 1, 1), hiX = std::min(hiX + 1, GridSize);
  loY = std::max(loY - 1, 1), hiY = std::min(hiY + 1, GridSize);

  ExplainLayout layout;
  TopDownView& view = layout.view;
  const int span = std::max(hiX - loX + 1, hiY - loY + 1);
  // The largest whole cell size at which the span still fits the box: 30 cells get 400 / 30 = 13
  // pixels, while 10 cells would get 40 and are held to 32.
  view.cellPixels = std::min(MaxCellPixels, TopDownBox / span);
  // Fills the box with as many cells as fit at that size, which is never fewer than the span: at
  // 32 pixels a cell, 12.
  const int count = std::min(GridSize, TopDownBox / view.cellPixels);
  view.cellsWide = view.cellsHigh = count;
  view.firstCellX = FirstOfGrown(loX, hiX, count);
  view.firstCellY = FirstOfGrown(loY, hiY, count);
  // Centres what whole cells leave over: 12 cells of 32 pixels take 384 of the 400, so the panel
  // moves in by 8.
  view.left = Margin + (TopDownBox - count * view.cellPixels) / 2;
  view.top = PanelTop + (TopDownBox - count * view.cellPixels) / 2;

  const int frameLeft = Margin + TopDownBox + Gap;
  layout.frame = {frameLeft, PanelTop, ScreenWidth * FrameScale, ScreenHeight * FrameScale};
  layout.strip = {frameLeft, PanelTop + layout.frame.h + 2, layout.frame.w, TickTall};
  layout.labels = {frameLeft, layout.strip.y + TickTall + 6, layout.frame.w, 2 * LabelLevelHeight};
  layout.legend = {Margin, layout.labels.y + layout.labels.h + 6, 3 * LegendColumnWidth,
                   LegendRows * LegendRowHeight + 4 + 3 * LegendRowHeight};
  layout.width = frameLeft + layout.frame.w + Margin;
  layout.height = layout.legend.y + layout.legend.h + Margin;
  return layout;
}

std::vector<ExplainedRay> ExplainRays(const FrameRecord& r, const TopDownView& view,
                                      ColumnRange range) {
  std::vector<ExplainedRay> rays;
  for (int c = range.first; c <= range.last; ++c) {
    // A ray that met nothing has no end point to draw to, so the result can be shorter than the
    // range. That is why each ray carries its column.
    if (r.hits[c].HitCode == 0) continue;
    rays.push_back(ExplainedRay{c, view.PixelX(r.pose.x), view.PixelY(r.pose.y),
                                view.PixelX(r.cast.HitX[c]), view.PixelY(r.cast.HitY[c]),
                                r.hits[c].Side, HeightIsExact(r.cast, c)});
  }
  return rays;
}

RgbImage DrawExplainPicture(const FrameRecord& r, ColumnRange range) {
  const ExplainLayout layout = LayOutExplain(r, range);
  RgbImage image = BlankImage(layout.width, layout.height, PictureBackground);

  std::string title = "X " + std::to_string(r.pose.x) + "  Y " + std::to_string(r.pose.y) +
                      "  ANGLE " + std::to_string(r.pose.angle) + "  CELL " +
                      std::to_string(CellOf(r.pose.x)) + "," + std::to_string(CellOf(r.pose.y));
  // The frame number is left out of the title unless it is above 0.
  if (r.frame > 0) title += "  FRAME " + std::to_string(r.frame);
  title += "  COLUMNS " + std::to_string(range.first) + "-" + std::to_string(range.last) + "  " +
           FloorName(r);
  DrawText(image, Margin, 6, title, PictureInk);
  const TopDownView& v = layout.view;
  DrawText(image, Margin, PanelTop - 11,
           "FROM ABOVE: CELLS " + std::to_string(v.firstCellX) + "-" +
               std::to_string(v.firstCellX + v.cellsWide - 1) + " ACROSS, " +
               std::to_string(v.firstCellY) + "-" + std::to_string(v.firstCellY + v.cellsHigh - 1) +
               " DOWN",
           PictureFaint);
  DrawText(image, layout.frame.x, PanelTop - 11, "THE FRAME AS DRAWN, 2X", PictureFaint);

  DrawTopDown(image, r, v, ExplainRays(r, v, range));
  DrawFramePanel(image, r, layout, range);
  DrawLegend(image, r, layout.legend);
  return image;
}

}  // namespace qvn::tool
