// What the overlay (the window's and the page's) shows of the engine's state,
// as plain data: the platform knows no grid, ray or door of its own, so a
// layer above fills this in, once per presentation and only while the overlay
// is shown.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace qvn {

enum class OverlayCell : uint8_t {
  Outside,  // beyond the grid
  Empty,
  Wall,
  DoorAlongX,  // a door met on its middle line of constant y
  DoorAlongY,  // on its middle line of constant x
  DoorCross,   // on both
};

struct OverlayDoor {
  uint8_t cellX, cellY;
  uint8_t slide;  // 0 shut .. 128 open
  bool alongX, alongY;
  bool openAtHighY;  // the open part of a door along y is at its high-y end
};

struct OverlayRay {
  uint16_t x, y;  // where the column's ray met a wall, in world units
  uint8_t side;   // 1: on a line of constant x, 2: of constant y
};

struct OverlayView {
  static constexpr int Span = 17;  // cells across and down, the player's in the middle
  static constexpr int MaxRays = ScreenWidth;
  static constexpr int MaxDoors = 16;

  int unitsPerCell = 64;
  // The player, in world units (y grows downward on the map) and radians
  // measured the same way: 0 along growing x, growing toward growing y.
  uint16_t x = 0, y = 0;
  double facing = 0, coneFirst = 0, coneLast = 0;
  // As the program counts them, for the status line.
  int16_t angle = 0;
  int cellX = 0, cellY = 0;
  int32_t frame = 0;  // of the picture shown, counted from 1

  // cells[row][column] is grid cell (firstCellX + column, firstCellY + row).
  int firstCellX = 0, firstCellY = 0;
  OverlayCell cells[Span][Span]{};

  int rayCount = 0;  // the columns whose ray met a wall, left to right
  OverlayRay rays[MaxRays]{};
  int doorCount = 0;  // the moving doors and those held open
  OverlayDoor doors[MaxDoors]{};
};

}  // namespace qvn
