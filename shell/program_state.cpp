// Program state starts at zero; a second run in one process (tests, tools)
// must start from the same place. Each subsystem keeps its state in one
// record whose members carry their starting values, so resetting a record
// resets every member, also one added later.
#include <cstddef>
#include <memory>

#include "control/keyboard.h"
#include "control/player.h"
#include "raycast/viewcast.h"
#include "shell/driver.h"
#include "tables/angles.h"
#include "tables/tables.h"
#include "world/door_table.h"
#include "world/framebuffer.h"
#include "world/level.h"
#include "world/texture_slots.h"

namespace qvn {

namespace {

// Destroy and value-initialise again: works for records of atomics, which
// cannot be assigned.
template <typename T>
void Reset(T& state) {
  std::destroy_at(&state);
  std::construct_at(&state);
}

// Element by element: not every C++ library destroys and constructs arrays whole.
template <typename T, size_t N>
void Reset(T (&state)[N]) {
  for (T& element : state) Reset(element);
}

}  // namespace

void ResetProgramState() {
  Reset(Driver);
  Reset(LevelMap);
  Reset(FrameBuffer);
  Reset(TextureSlots);
  Reset(DoorTable);
  Reset(Angles);
  Reset(Tables);
  Reset(ColumnHits);
  Reset(Player);
  Reset(Controls);
}

}  // namespace qvn
