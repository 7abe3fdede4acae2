#include "shell/engine_setup.h"

#include "control/player.h"
#include "shell/driver.h"
#include "tables/angles.h"
#include "tables/tables.h"
#include "world/door_table.h"

namespace qvn {

namespace {

void BuildAngleTables() {
  ResetProgramState();
  InitAngleConstants();
  BuildTables();
}

// Start-up's steps after the level that do not touch the keyboard or the screen.
void PlaceAtStart() {
  FloorTexture = FloorSlotNormal;
  PlayerAngle = static_cast<int16_t>(Angle270);
  PlayerX = StartX;
  PlayerY = StartY;
  DoorCount = 0;
}

}  // namespace

void PrepareEngine(const LevelMapRecord& level, EngineMemory& memory) {
  BuildAngleTables();
  LevelMap = level;
  FrameBuffer = memory.page.data();
  for (int slot = 1; slot <= TextureSlotCount; ++slot) Textures[slot] = memory.textures[slot].data();
  PlaceAtStart();
}

void PrepareEngineFromDataFiles() {
  BuildAngleTables();
  LoadLevel();
  LoadGraphicsData();
  PlaceAtStart();
}

}  // namespace qvn
