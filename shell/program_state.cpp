// Program state starts at zero; a second run in one process (tests, tools)
// must start from the same place.
#include <cstring>

#include "control/keyboard.h"
#include "control/player.h"
#include "raycast/viewcast.h"
#include "shell/driver.h"
#include "tables/angles.h"
#include "tables/tables.h"
#include "world/door_table.h"
#include "world/framebuffer.h"
#include "world/level.h"
#include "world/pictures.h"

namespace qvn {

void ResetProgramState() {
  FloorEnabled = false;
  FrameCount = StartTicks = ElapsedTicks = 0;
  SavedKeyboardHandler = nullptr;

  std::memset(&LevelMap, 0, sizeof LevelMap);
  FrameBuffer = nullptr;
  for (uint8_t*& texture : Textures) texture = nullptr;

  AngleStep = 0.0;
  AnglesPerTurn = Angle0 = Angle4 = Angle5 = Angle30 = Angle90 = Angle180 = Angle270 =
      Angle360 = 0;
  std::memset(FisheyeTable, 0, sizeof FisheyeTable);
  std::memset(FloorInvCosTable, 0, sizeof FloorInvCosTable);
  std::memset(FloorRowTable, 0, sizeof FloorRowTable);
  YNextTable = XNextTable = TangensTable = nullptr;
  HeightTable = nullptr;
  FloorSinusTable = FloorCosinusTable = nullptr;

  std::memset(ColumnHits, 0, sizeof ColumnHits);
  std::memset(Doors, 0, sizeof Doors);
  DoorCount = 0;

  PlayerX = PlayerY = 0;
  PlayerAngle = IceHeading = 0;
  TurnSpeed = MoveSpeed = 0.0;
  StepX = StepY = 0;
  OldCellX = OldCellY = 0;

  TurnInput = 0;
  MoveInput = 0;
  QuitRequested = false;
  DoorRequested = false;
  IceTogglesPending = 0;
  IceMode = false;
  FloorTexture = 0;
}

}  // namespace qvn
