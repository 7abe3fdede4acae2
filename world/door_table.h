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

struct DoorTableState {
  // Slots[1..Count] are in use, oldest first; Slots[0] is never a record.
  DoorSlot Slots[MaxDoors + 1]{};
  uint8_t Count = 0;
};
extern DoorTableState DoorTable;

inline auto& Doors = DoorTable.Slots;
inline uint8_t& DoorCount = DoorTable.Count;

// The lowest-numbered record of the cell, or 0 when it has none: in the
// program's table, or in a copy of one.
uint8_t FindDoor(uint8_t cellX, uint8_t cellY);
uint8_t FindDoor(const DoorTableState& table, uint8_t cellX, uint8_t cellY);

}  // namespace qvn
