#include "tools/lesson/lesson.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

#include "control/keyboard.h"
#include "control/player.h"
#include "shell/driver.h"
#include "shell/engine_setup.h"
#include "world/door_table.h"
#include "world/level.h"
#include "world/texture_slots.h"

namespace qvn::tool {

namespace {

// What the world's next passes depend on, as it stood when a frame was
// drawn. The grid changes only when a door opens or shuts, so frames share it.
struct ShownFrame {
  PlayerState player;
  uint8_t turnInput;
  int16_t moveInput;
  bool doorRequested;
  uint32_t iceTogglesPending;
  bool iceMode;
  uint8_t floorTexture;
  DoorTableState doors;
  std::shared_ptr<const LevelMapRecord> level;
  std::vector<uint8_t> keys;  // given while the frame was shown, in order
};

struct LessonState {
  bool floor = true;
  LevelMapRecord loaded{};  // the level as read from its file
  std::deque<ShownFrame> frames;  // frames firstFrame, firstFrame + 1, ...
  int firstFrame = 1;
  int shown = 1;
};
LessonState Lesson;

ShownFrame& Shown() { return Lesson.frames[Lesson.shown - Lesson.firstFrame]; }

void Draw() {
  DrawFrame(static_cast<int16_t>(PlayerX), static_cast<int16_t>(PlayerY), PlayerAngle, Lesson.floor);
}

// The frame just drawn joins the history.
void Keep() {
  ShownFrame f{};
  f.player = Player;
  f.turnInput = TurnInput.load();
  f.moveInput = MoveInput.load();
  f.doorRequested = DoorRequested.load();
  f.iceTogglesPending = IceTogglesPending.load();
  f.iceMode = IceMode;
  f.floorTexture = FloorTexture;
  f.doors = DoorTable;
  if (!Lesson.frames.empty() && std::equal(std::begin(Lesson.frames.back().level->Cells[0]),
                                           std::end(Lesson.frames.back().level->Cells[GridSize - 1]),
                                           std::begin(LevelMap.Cells[0])))
    f.level = Lesson.frames.back().level;
  else
    f.level = std::make_shared<LevelMapRecord>(LevelMap);
  Lesson.frames.push_back(std::move(f));
  if (static_cast<int>(Lesson.frames.size()) > LessonHistory) {
    Lesson.frames.pop_front();
    ++Lesson.firstFrame;
  }
}

// The world as it stood when the frame was drawn, drawn again, and the keys
// given while it was shown given again: the state it was left in.
void Restore(int frame) {
  Lesson.shown = frame;
  const ShownFrame& f = Shown();
  Player = f.player;
  TurnInput.store(f.turnInput);
  MoveInput.store(f.moveInput);
  DoorRequested.store(f.doorRequested);
  IceTogglesPending.store(f.iceTogglesPending);
  IceMode = f.iceMode;
  FloorTexture = f.floorTexture;
  DoorTable = f.doors;
  LevelMap = *f.level;
  Draw();
  for (uint8_t b : f.keys) KeyboardIsr(b);
}

void Begin() {
  Lesson.frames.clear();
  Lesson.firstFrame = Lesson.shown = 1;
  Draw();
  Keep();
}

}  // namespace

void StartLesson(bool floor) {
  PrepareEngineFromDataFiles();
  Lesson.floor = floor;
  Lesson.loaded = LevelMap;
  Begin();
}

void StartLessonAt(int16_t x, int16_t y, int16_t angle, bool ice) {
  LevelMap = Lesson.loaded;
  DoorCount = 0;
  Player = PlayerState{};
  PlayerX = static_cast<uint16_t>(x);
  PlayerY = static_cast<uint16_t>(y);
  PlayerAngle = angle;
  TurnInput.store(0);
  MoveInput.store(0);
  DoorRequested.store(false);
  IceTogglesPending.store(0);
  IceMode = false;
  FloorTexture = FloorSlotNormal;
  if (ice) ToggleIce();
  Begin();
}

void LessonKey(uint8_t scanCode) {
  // Keys on a frame stepped back to start a new run of frames from it.
  while (Lesson.shown < LessonLastFrame()) Lesson.frames.pop_back();
  Shown().keys.push_back(scanCode);
  KeyboardIsr(scanCode);
}

void LessonForward() {
  if (Lesson.shown < LessonLastFrame()) {
    Restore(Lesson.shown + 1);
    return;
  }
  AdvanceWorld();
  ++Lesson.shown;
  Draw();
  Keep();
  Lesson.shown = LessonLastFrame();  // the oldest frame may have been let go
}

bool LessonBack() {
  if (Lesson.shown <= Lesson.firstFrame) return false;
  Restore(Lesson.shown - 1);
  return true;
}

int LessonFrame() { return Lesson.shown; }
int LessonLastFrame() { return Lesson.firstFrame + static_cast<int>(Lesson.frames.size()) - 1; }
int LessonFirstFrame() { return Lesson.firstFrame; }
bool LessonFloor() { return Lesson.floor; }

FrameExplanation ExplainLessonFrame(int first, int last) {
  const ShownFrame& f = Shown();
  FrameExplanation e = ExplainFrame(static_cast<int16_t>(f.player.X), static_cast<int16_t>(f.player.Y),
                                    f.player.Angle, Lesson.floor, first, last);
  e.frame = Lesson.shown;
  return e;
}

}  // namespace qvn::tool
