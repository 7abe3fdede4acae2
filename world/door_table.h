// The table of moving doors. A door at rest has no record.
#pragma once

#include <cstdint>

namespace qvn {

inline constexpr uint8_t DoorHeldOpen = 0;
inline constexpr uint8_t DoorOpening = 1;
inline constexpr uint8_t DoorClosing = 2;

struct DoorSlot {
  uint8_t Slide;  // texture columns slid open, 0 shut .. 128 open, in steps of 4
  uint8_t State;  // DoorOpening, DoorHeldOpen or DoorClosing
  uint16_t Timer;  // frames still held open
  uint8_t CellX;
  uint8_t CellY;
  uint8_t SavedCode;  // written back when the door starts closing: always 5
};

inline constexpr uint8_t MaxDoors = 11;

struct DoorTable {
  // Doors[1..DoorCount] are in use, oldest first; Doors[0] is never a record.
  DoorSlot Doors[MaxDoors + 1]{};
  uint8_t DoorCount = 0;
};
extern DoorTable DoorState;

inline auto& Doors = DoorState.Doors;
inline uint8_t& DoorCount = DoorState.DoorCount;

// The lowest-numbered record of the cell, or 0 when it has none: in the
// program's table, or in a copy of one.
uint8_t FindDoor(uint8_t cellX, uint8_t cellY);
uint8_t FindDoor(const DoorTable& table, uint8_t cellX, uint8_t cellY);

}  // namespace qvn
