// The view and the movement on arbitrary worlds: the input picks the player's
// pose (any position; an angle in 0..1302 or any 16-bit value), the ice and
// floor modes, a door table within its limits (0..11 records, slides 0..128 in
// steps of 4, cells of the grid), the grid's cells (codes 0..8) and the keys
// of a few frames. Each frame runs as the program's loop does: the view cast,
// the floor and ceiling, the walls, the keys, the doors and the movement.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "control/collision.h"
#include "control/doors.h"
#include "control/keyboard.h"
#include "control/motion.h"
#include "control/player.h"
#include "fuzz/fuzz_support.h"
#include "platform/platform.h"
#include "platform/quiet.h"
#include "raycast/viewcast.h"
#include "render/floor.h"
#include "render/walls.h"
#include "shell/driver.h"
#include "shell/engine_setup.h"
#include "tables/angles.h"
#include "tables/tables.h"
#include "world/door_table.h"
#include "world/framebuffer.h"
#include "world/level.h"
#include "world/pictures.h"

using namespace qvn;

namespace {

uint8_t PagePattern(size_t i) { return static_cast<uint8_t>(i * 7 + 3); }

// Tables, textures and the page, built once for the whole run. What the
// textures show does not matter here: only where drawing goes.
struct Engine {
  QuietPlatform platform;
  std::unique_ptr<EngineMemory> memory = std::make_unique<EngineMemory>();

  Engine() {
    InstallPlatform(&platform);
    PrepareEngine(LevelMapRecord{}, *memory);
  }
};

// Reads the input front to back; past its end every byte is 0.
struct Reader {
  const uint8_t* data;
  size_t size, at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  uint16_t Word() {
    const uint8_t lo = Byte();
    return static_cast<uint16_t>(lo | (Byte() << 8));
  }
  bool Done() const { return at >= size; }
};

// The keys the program reacts to, presses and releases; other bytes go as they are.
constexpr uint8_t KeyCodes[] = {0x48, 0xC8, 0x50, 0xD0, 0x4B, 0xCB, 0x4D, 0xCD, 0x39, 0x17, 0xB9};

bool InWindow(int i) {
  const int x = i % PageWidth, y = i / PageWidth;
  return x >= ViewWindow.left && x <= ViewWindow.right && y >= ViewWindow.top && y <= ViewWindow.bottom;
}

void CheckPageOutsideWindow() {
  for (int i = 0; i < PageSize; ++i)
    if (!InWindow(i) && FrameBuffer[i] != PagePattern(static_cast<size_t>(i)))
      fuzz::Fail("page byte " + std::to_string(i) + " outside the view window was drawn");
}

void CheckColumns() {
  for (const ColumnHit& hit : ColumnHits) {
    fuzz::Check(hit.HitCode <= MaxCellCode, "a column's hit code is 0..8");
    fuzz::Check(hit.TexColumn <= 128, "a column's texture column is 0..128");
    fuzz::Check(hit.Height >= 1 && hit.Height <= 32000, "a column's height is 1..32000");
  }
}

void CheckWorld() {
  fuzz::Check(DoorCount <= MaxDoors, "at most 11 door records");
  for (int d = 1; d <= DoorCount; ++d) {
    const DoorSlot& door = Doors[d];
    fuzz::Check(door.Slide <= 128 && door.Slide % 4 == 0, "a door slides 0..128 in steps of 4");
    fuzz::Check(door.State <= DoorClosing, "a door opens, is held open or closes");
    fuzz::Check(InGrid(door.CellX, door.CellY), "a door record names a grid cell");
  }
  for (const auto& column : LevelMap.Cells)
    for (uint8_t code : column) fuzz::Check(code <= MaxCellCode, "cell codes stay 0..8");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Engine engine;
  Reader in{data, size};

  // The pose and the modes.
  PlayerX = in.Word();
  PlayerY = in.Word();
  const uint16_t rawAngle = in.Word();
  const uint8_t flags = in.Byte();
  const bool angleInRange = (flags & 1) == 0;
  PlayerAngle = angleInRange ? static_cast<int16_t>(rawAngle % (Angle360 + 1)) : static_cast<int16_t>(rawAngle);
  FloorEnabled = (flags & 2) != 0;
  IceMode = (flags & 4) != 0;
  FloorTexture = IceMode ? FloorSlotIcy : FloorSlotNormal;
  IceHeading = static_cast<int16_t>(in.Word() % (Angle360 + 1));
  TurnSpeed = MoveSpeed = 0.0;
  StepX = StepY = 0;
  TurnInput = 0;
  MoveInput = 0;
  QuitRequested = false;
  DoorRequested = false;
  IceTogglesPending = 0;

  // The grid: an optional closed border, the door cells, then runs of cells.
  std::memset(&LevelMap, 0, sizeof LevelMap);
  if (flags & 8)
    for (int i = 1; i <= GridSize; ++i) Grid(i, 1) = Grid(i, GridSize) = Grid(1, i) = Grid(GridSize, i) = 1;
  std::memset(Doors, 0, sizeof Doors);
  DoorCount = static_cast<uint8_t>(in.Byte() % (MaxDoors + 1));
  for (int d = 1; d <= DoorCount; ++d) {
    DoorSlot& door = Doors[d];
    door.CellX = static_cast<uint8_t>(1 + in.Byte() % GridSize);
    door.CellY = static_cast<uint8_t>(1 + in.Byte() % GridSize);
    door.Slide = static_cast<uint8_t>(in.Byte() % 33 * 4);
    door.State = static_cast<uint8_t>(in.Byte() % 3);
    door.Timer = static_cast<uint16_t>(in.Word() % 151);
    door.SavedCode = CellDoor;
    Grid(door.CellX, door.CellY) = door.State == DoorHeldOpen ? CellEmpty : CellDoor;
  }
  // Random positions are seldom within reach of a door: this flag puts the
  // player up to two cells from the first record's door instead.
  if ((flags & 16) && DoorCount > 0) {
    PlayerX = static_cast<uint16_t>((Doors[1].CellX - 1) * 64 + 32 + static_cast<int8_t>(PlayerX & 0xFF));
    PlayerY = static_cast<uint16_t>((Doors[1].CellY - 1) * 64 + 32 + static_cast<int8_t>(PlayerY & 0xFF));
  }
  OldCellX = static_cast<uint16_t>(PlayerX / 64 + 1);
  OldCellY = static_cast<uint16_t>(PlayerY / 64 + 1);
  const int frames = 1 + in.Byte() % 4;
  std::vector<std::vector<uint8_t>> keys(frames);
  for (auto& frameKeys : keys) {
    const int count = in.Byte() % 4;
    for (int k = 0; k < count; ++k) {
      const uint8_t b = in.Byte();
      frameKeys.push_back(b % 16 < sizeof KeyCodes ? KeyCodes[b % 16] : b);
    }
  }
  while (!in.Done()) {
    const uint8_t a = in.Byte(), b = in.Byte(), v = in.Byte();
    const int x = 1 + a % GridSize, y = 1 + b % GridSize;
    const uint8_t code = static_cast<uint8_t>(v % 9);
    const int length = 1 + (v / 9) % 8;
    for (int k = 0; k < length; ++k) {
      const int cx = (b & 0x80) ? x : x + k, cy = (b & 0x80) ? y + k : y;
      if (InGrid(cx, cy)) Grid(cx, cy) = code;
    }
  }

  for (int f = 0; f < frames; ++f) {
    for (int i = 0; i < PageSize; ++i) FrameBuffer[i] = PagePattern(static_cast<size_t>(i));
    std::memset(ColumnHits, 0, sizeof ColumnHits);
    const LevelMapRecord before = LevelMap;
    CastView(static_cast<int16_t>(PlayerX), static_cast<int16_t>(PlayerY), PlayerAngle);
    fuzz::Check(std::memcmp(&before, &LevelMap, sizeof LevelMap) == 0, "the view cast leaves the grid as it was");
    CheckColumns();
    if (FloorEnabled) DrawFloorCeiling(static_cast<int16_t>(PlayerX), static_cast<int16_t>(PlayerY), PlayerAngle);
    else FillFloorCeilingFlat();
    DrawWalls();
    CheckPageOutsideWindow();

    for (uint8_t code : keys[f]) KeyboardIsr(code);
    ApplyKeyRequests();
    UpdateDoors();
    CheckWorld();
    if (!IceMode) MoveNormal(StepX, StepY);
    else MoveIcy(StepX, StepY);
    MovePlayer();
    if (angleInRange) fuzz::Check(PlayerAngle >= 0 && PlayerAngle <= static_cast<int16_t>(Angle360), "the angle stays 0..1302");
  }
  fuzz::CountAccepted();
  return 0;
}
