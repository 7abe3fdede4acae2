#include "control/doors.h"

#include "control/player.h"
#include "raycast/tracers.h"
#include "tables/angles.h"
#include "tables/isqrt.h"
#include "world/door_table.h"
#include "world/level.h"

namespace qvn {

namespace {

constexpr uint8_t SlideStep = 4;
constexpr uint8_t SlideOpen = 128;
constexpr uint16_t HoldFrames = 150;

struct TraceResult {
  uint8_t code = 0;
  uint16_t hitX = 0, hitY = 0;
  uint16_t cellX = 0, cellY = 0;
};

// Starts a record for the door a tracer stopped at, if it is within reach.
// The guard looks up the player's cell, not the door's: a door already moving
// can get a second record, and nothing opens while the player's last step
// began in a doorway that still has one.
void ConsiderDoor(const TraceResult& t, uint16_t x, uint16_t y) {
  if (t.code != CellDoor) return;
  // Differences and squares wrap like 32-bit integers; for points of the map
  // they stay far below the limit.
  const uint32_t dx = static_cast<uint32_t>(static_cast<int32_t>(t.hitX) - static_cast<int32_t>(x));
  const uint32_t dy = static_cast<uint32_t>(static_cast<int32_t>(t.hitY) - static_cast<int32_t>(y));
  const uint16_t distance = IntSqrt(dy * dy + dx * dx);
  if (distance >= DoorReach) return;
  if (!InGrid(t.cellX, t.cellY) || Grid(t.cellX, t.cellY) != CellDoor) return;
  if (FindDoor(static_cast<uint8_t>(OldCellX), static_cast<uint8_t>(OldCellY)) != 0) return;
  // With every record in use the door is simply not started.
  if (DoorCount >= MaxDoors) return;
  ++DoorCount;
  DoorSlot& door = Doors[DoorCount];
  door.State = DoorOpening;
  door.Slide = 0;
  door.CellX = static_cast<uint8_t>(t.cellX);
  door.CellY = static_cast<uint8_t>(t.cellY);
  door.SavedCode = CellDoor;
}

void RemoveDoor(uint8_t d) {
  for (uint8_t i = d; i < DoorCount; ++i) Doors[i] = Doors[i + 1];
  --DoorCount;
}

}  // namespace

void OpenDoorAhead(uint16_t x, uint16_t y, uint16_t angle) {
  // Each tracer only where the view cast uses it: a ray parallel to a tracer's
  // lines finds nothing there.
  TraceResult alongX, alongY;
  uint8_t texColumn = 0;
  const int16_t sx = static_cast<int16_t>(x), sy = static_cast<int16_t>(y);
  const int16_t a = static_cast<int16_t>(angle);
  if (angle != Angle90 && angle != Angle270)
    alongX.code = TraceXLines(sx, sy, a, alongX.hitX, alongX.hitY, texColumn, alongX.cellX,
                              alongX.cellY);
  if (angle != Angle0 && angle != Angle180 && angle != Angle360)
    alongY.code = TraceYLines(sx, sy, a, alongY.hitX, alongY.hitY, texColumn, alongY.cellX,
                              alongY.cellY);
  ConsiderDoor(alongX, x, y);
  ConsiderDoor(alongY, x, y);
}

// Each record in use is visited once per pass, oldest first; the steps of a
// visit see what the earlier ones did, so a door can change state and move in
// the same visit.
void UpdateDoors() {
  uint8_t d = 1;
  while (d <= DoorCount) {
    DoorSlot& door = Doors[d];
    if (door.State == DoorOpening && door.Slide == SlideOpen) {
      door.State = DoorHeldOpen;
      door.Timer = HoldFrames;
      Grid(door.CellX, door.CellY) = CellEmpty;
    }
    if (door.State == DoorHeldOpen) {
      --door.Timer;
      if (door.Timer == 0) {
        door.State = DoorClosing;
        Grid(door.CellX, door.CellY) = door.SavedCode;
      }
    }
    if (door.State == DoorClosing && door.Slide == 0) {
      // The record moved into this place is visited next, under this number.
      RemoveDoor(d);
      continue;
    }
    if (door.State == DoorOpening && door.Slide < SlideOpen) door.Slide += SlideStep;
    if (door.State == DoorClosing && door.Slide > 0) door.Slide -= SlideStep;
    ++d;
  }
}

}  // namespace qvn
