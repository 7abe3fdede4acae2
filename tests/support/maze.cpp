/*
 * Fills an engine's memory with test textures and a test background, then prepares the engine on a
 * level. The engine's state is global, so only one Maze may exist at a time.
 */
#include "tests/support/maze.h"

#include "control/keyboard.h"
#include "tables/angles.h"
#include "tables/tables.h"
#include "world/door_table.h"
#include "world/framebuffer.h"
#include "world/pictures.h"

namespace qvn::test {

LevelMapRecord ShowcaseLevel() {
  LevelMapRecord level = ClosedLevel();
  for (int x = 4; x <= 11; ++x) Cell(level, x, 3) = 2;
  // Replaces one cell of the wall just drawn, so it has to follow the loop.
  Cell(level, 7, 3) = 5;
  Cell(level, 10, 8) = 3;
  Cell(level, 4, 8) = 4;
  Cell(level, 12, 6) = Cell(level, 12, 7) = 7;
  Cell(level, 3, 12) = 6;
  return level;
}

Maze::Maze(const LevelMapRecord& level) {
  platform = InstallHeadless(".");
  for (int slot = 1; slot <= TextureSlotCount; ++slot)
    for (int ty = 0; ty < TextureSize; ++ty)
      for (int tx = 0; tx < TextureSize; ++tx)
        textures[slot][ty * TextureSize + tx] = TexelOf(slot, tx, ty);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) page[y * 320 + x] = BackgroundPixel(x, y);
  PrepareEngine(level, *memory);
}

// The body runs before the members are destroyed, so the globals are cleared while memory and
// platform still exist.
Maze::~Maze() {
  ReleaseTables();
  FrameBuffer = nullptr;
  for (uint8_t*& t : Textures) t = nullptr;
  InstallPlatform(nullptr);
}

void Maze::AddDoor(int x, int y, uint8_t slide) {
  // Slots count from 1: with DoorCount 0 the first door goes to Doors[1].
  DoorSlot& d = Doors[++DoorCount];
  d = DoorSlot{};
  d.Slide = slide;
  d.State = DoorOpening;
  d.CellX = static_cast<uint8_t>(x);
  d.CellY = static_cast<uint8_t>(y);
  d.SavedCode = CellDoor;
}

}  // namespace qvn::test
