#include "tools/pictures/level_picture.h"

#include "draw/pixel_font.h"
#include "tools/formats/level_text.h"
#include "tools/pictures/grid_art.h"

namespace qvn::tool {

namespace {

constexpr int MapLeft = 30, MapTop = 36;
constexpr int MapSide = GridSize * LevelCellPixels;
constexpr int LegendLeft = MapLeft + MapSide + 16, LegendWidth = 270;
constexpr size_t LegendChars = (LegendWidth - 20) / (GlyphWidth + 1);

constexpr Rgb Unreachable{200, 40, 40};
constexpr Rgb StartColour{255, 255, 255};
constexpr Rgb DoorMark{255, 224, 0};

std::string Shortened(std::string text) {
  if (text.size() > LegendChars) text = text.substr(0, LegendChars - 3) + "...";
  return text;
}

void DrawRuler(RgbImage& image) {
  for (int k = 1; k <= GridSize; ++k) {
    const bool tenth = k == 1 || k % 10 == 0;
    const int length = tenth ? 5 : 2;
    const int centre = (k - 1) * LevelCellPixels + LevelCellPixels / 2;
    FillRect(image, {MapLeft + centre, MapTop - 1 - length, 1, length}, PictureFaint);
    FillRect(image, {MapLeft - 1 - length, MapTop + centre, length, 1}, PictureFaint);
    if (!tenth) continue;
    const std::string label = std::to_string(k);
    const int width = TextWidth(label);
    DrawText(image, MapLeft + centre - width / 2, MapTop - 15, label, PictureInk);
    DrawText(image, MapLeft - 8 - width, MapTop + centre - 3, label, PictureInk);
  }
}

void DrawStart(RgbImage& image) {
  const Rect cell = LevelCellRect(StartCellX, StartCellY);
  OutlineRect(image, {cell.x - 1, cell.y - 1, cell.w + 2, cell.h + 2}, StartColour);
  // The player starts facing toward lower y: up in the picture.
  const int x = cell.x + cell.w / 2, tip = cell.y - 2 * LevelCellPixels;
  const Rect all{0, 0, image.width, image.height};
  DrawLine(image, x, cell.y + cell.h / 2, x, tip, StartColour, all);
  DrawLine(image, x, tip, x - 3, tip + 3, StartColour, all);
  DrawLine(image, x, tip, x + 3, tip + 3, StartColour, all);
}

}  // namespace

Rect LevelCellRect(int x, int y) {
  return {MapLeft + (x - 1) * LevelCellPixels, MapTop + (y - 1) * LevelCellPixels, LevelCellPixels,
          LevelCellPixels};
}

RgbImage DrawLevelPicture(const LevelMapRecord& level, const SlotColours& slots,
                          const std::string& title) {
  RgbImage image = BlankImage(LegendLeft + LegendWidth, MapTop + MapSide + 8, PictureBackground);
  DrawText(image, MapLeft, 4, "LEVEL " + title, PictureInk);

  const CellFlags reachable = ReachableCells(level);
  int reachableCount = 0, unreachableCount = 0, doorCount = 0;
  for (int x = 1; x <= GridSize; ++x)
    for (int y = 1; y <= GridSize; ++y) {
      const Rect cell = LevelCellRect(x, y);
      const uint8_t code = level.Cells[x - 1][y - 1];
      if (!Passable(code)) {
        const SlotColour& slot = slots[code <= MaxCellCode ? code : 0];
        PaintWall(image, cell, code <= MaxCellCode ? slot.colour : FallbackColour,
                  code > MaxCellCode || !slot.problem.empty());
        continue;
      }
      if (code == CellDoor) {
        ++doorCount;
        const SlotColour& door = slots[DoorTextureSlot];
        PaintWall(image, cell, door.colour, !door.problem.empty());
        PaintDoor(image, cell, DoorAxesOf(level, x, y), DoorLook{DoorMark, DoorMark});
      } else {
        FillRect(image, cell, EmptyCellColour);
        if (!reachable[x - 1][y - 1]) Hatch(image, cell, Unreachable, 3);
        ++(reachable[x - 1][y - 1] ? reachableCount : unreachableCount);
      }
    }
  OutlineRect(image, {MapLeft - 1, MapTop - 1, MapSide + 2, MapSide + 2}, PictureFaint);
  DrawRuler(image);
  DrawStart(image);

  int y = MapTop;
  auto entry = [&](Rgb colour, bool hatched, Rgb stripe, const std::string& text) {
    DrawLegendEntry(image, LegendLeft, y, colour, Shortened(text), hatched ? &stripe : nullptr);
    y += LegendRowHeight;
  };
  auto line = [&](const std::string& text) {
    DrawText(image, LegendLeft, y + 1, Shortened(text), PictureInk);
    y += LegendRowHeight;
  };
  bool anyMissing = false;
  for (int slot = 1; slot <= TextureSlotCount; ++slot) {
    const SlotColour& s = slots[slot];
    const std::string what = slot == DoorTextureSlot ? "DOOR" : "WALL " + std::to_string(slot);
    entry(s.colour, !s.problem.empty(), Rgb{0, 0, 0}, what + ": " + (s.file.empty() ? "NO PICTURE" : s.file));
    if (!s.problem.empty()) {
      anyMissing = true;
      line("  " + s.problem + ": FALLBACK COLOUR");
    }
  }
  y += LegendRowHeight / 2;
  entry(DoorMark, false, {}, "DOOR'S BAR, ALONG THE WAY IT SLIDES");
  entry(EmptyCellColour, false, {}, "EMPTY, REACHABLE FROM THE START");
  entry(EmptyCellColour, true, Unreachable, "EMPTY, NEVER REACHABLE");
  entry(PictureBackground, false, {}, "START CELL 7,6 AND ITS FACING (UP)");
  OutlineRect(image, {LegendLeft + 2, y - LegendRowHeight + 1, 10, 6}, StartColour);
  if (anyMissing) entry(FallbackColour, true, Rgb{0, 0, 0}, "PICTURE MISSING: FALLBACK");
  y += LegendRowHeight / 2;
  line("REACHABLE EMPTY CELLS: " + std::to_string(reachableCount));
  line("UNREACHABLE EMPTY CELLS: " + std::to_string(unreachableCount));
  line("DOORS: " + std::to_string(doorCount));
  line("RULER: CELL NUMBERS, X ACROSS, Y DOWN");
  return image;
}

}  // namespace qvn::tool
