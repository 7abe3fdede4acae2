/*
 * Copies the engine's globals into an OverlayView for drawing the map from above. The pose is read
 * first, because the block of cells is centred on the cell derived from it. The rays and doors are
 * then packed into fixed arrays, each with its own count.
 */
#include "shell/overlay_source.h"

#include <numbers>

#include "control/player.h"
#include "raycast/viewcast.h"
#include "shell/driver.h"
#include "tables/angles.h"
#include "world/door_axes.h"
#include "world/door_table.h"
#include "world/level.h"

namespace qvn {

namespace {

// DescribeFrameForOverlay appends up to this many rays and doors without a bounds check, so these
// two asserts are what keeps it inside the arrays.
static_assert(ViewColumns <= OverlayView::MaxRays);
static_assert(MaxDoors <= OverlayView::MaxDoors);

// Before start-up has set the angles there is no turn to measure against.
double Radians(int angle) { return AnglesPerTurn ? 2.0 * std::numbers::pi * angle / AnglesPerTurn : 0.0; }

OverlayCell CellAt(int x, int y) {
  // Near the border the block around the player reaches past the grid. A negative coordinate turns
  // into a huge unsigned one, so it is tested here before Grid is read.
  if (!InGrid(static_cast<unsigned>(x), static_cast<unsigned>(y))) return OverlayCell::Outside;
  const uint8_t code = Grid(x, y);
  if (code == CellEmpty) return OverlayCell::Empty;
  if (code != CellDoor) return OverlayCell::Wall;
  const DoorAxes axes = DoorAxesOf(LevelMap, x, y);
  if (axes.alongX && axes.alongY) return OverlayCell::DoorCross;
  return axes.alongX ? OverlayCell::DoorAlongX : OverlayCell::DoorAlongY;
}

}  // namespace

void DescribeFrameForOverlay(OverlayView& v) {
  v.unitsPerCell = CellUnits;
  v.x = PlayerX;
  v.y = PlayerY;
  v.angle = PlayerAngle;
  // Column c looks along the player's angle less 30 degrees, plus c.
  const int first = PlayerAngle - Angle30;
  v.facing = Radians(PlayerAngle);
  v.coneFirst = Radians(first);
  v.coneLast = Radians(first + ViewColumns - 1);
  // Cells count from 1: positions 0 to CellUnits - 1 lie in cell 1.
  v.cellX = PlayerX / CellUnits + 1;
  v.cellY = PlayerY / CellUnits + 1;
  v.frame = FrameCount + 1;

  v.firstCellX = v.cellX - OverlayView::Span / 2;
  v.firstCellY = v.cellY - OverlayView::Span / 2;
  for (int row = 0; row < OverlayView::Span; ++row)
    for (int column = 0; column < OverlayView::Span; ++column)
      v.cells[row][column] = CellAt(v.firstCellX + column, v.firstCellY + row);

  const ViewCastDetail& cast = LastViewCast();
  // Columns with hit code 0 are left out, so a ray's index need not be its column.
  v.rayCount = 0;
  for (int c = 0; c < ViewColumns; ++c)
    if (ColumnHits[c].HitCode != 0)
      v.rays[v.rayCount++] = OverlayRay{cast.HitX[c], cast.HitY[c], ColumnHits[c].Side};

  v.doorCount = 0;
  // Door slots start at 1, the overlay's entries at 0.
  for (int d = 1; d <= DoorCount && d <= MaxDoors; ++d) {
    const DoorSlot& door = Doors[d];
    const DoorAxes axes = DoorAxesOf(LevelMap, door.CellX, door.CellY);
    v.doors[v.doorCount++] = OverlayDoor{door.CellX, door.CellY, door.Slide, axes.alongX, axes.alongY,
                                         DoorOpensAtHighY(door.CellX, PlayerX)};
  }
}

}  // namespace qvn
