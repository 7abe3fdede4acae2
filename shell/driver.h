// The program: start-up, the frame loop and shutdown, on the installed platform.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace qvn {

struct DriverState {
  bool FloorEnabled = false;
  int32_t FrameCount = 0;
  int32_t StartTicks = 0;
  int32_t ElapsedTicks = 0;
  KeyHandler SavedKeyboardHandler = nullptr;
  // From the keyboard handler's installation until text mode is back, the
  // keyboard and the screen belong to the program and must be handed back on a stop.
  bool GraphicsPhase = false;
};
extern DriverState Driver;

inline bool& FloorEnabled = Driver.FloorEnabled;
inline int32_t& FrameCount = Driver.FrameCount;
inline int32_t& StartTicks = Driver.StartTicks;
inline int32_t& ElapsedTicks = Driver.ElapsedTicks;
inline KeyHandler& SavedKeyboardHandler = Driver.SavedKeyboardHandler;
inline bool& GraphicsPhase = Driver.GraphicsPhase;

// Where a play-test puts the player instead of the level's start.
struct StartPose {
  uint16_t x, y;  // world units
  int16_t angle;  // angle units, 0..1302
};

// What a tool may observe of a run, and where a play-test starts it.
struct RunHooks {
  std::function<void()> afterPass;  // after the movement step of every pass
  // Instead of the middle of cell (7, 6) facing up, which every level file
  // starts at (it has no room for a start of its own): a tool's extension,
  // set where the start is set, after the level is read.
  std::optional<StartPose> start;
};

// Runs the whole program on Sys() and returns its exit code.
int RunProgram(const RunHooks& hooks = {});

// The graphics part of start-up, after the level: allocates the page and the
// texture blocks, loads the palette (entry 255 black), the textures and the
// background into the page. Tools use it to start from the same page.
void LoadGraphicsData();

// The drawing of a pass of the frame loop: the view cast, the floor and
// ceiling (or with `floor` false the flat fill) and the walls, into FrameBuffer.
void DrawFrame(int16_t x, int16_t y, int16_t angle, bool floor);

// The rest of a pass once its frame is presented: the key requests, the
// doors, the motion model that IceMode chooses and the step with collision.
// The lesson page steps the world with it a frame at a time.
void AdvanceWorld();

// Program state, one convention throughout: each subsystem keeps its state in
// one record with one instance. The record's type is named for what it holds
// (PlayerState, DoorTableState, LookupTables), its instance for the subsystem
// (Player, DoorTable, Tables), and a field does not repeat the record's name
// (Player.X, DoorTable.Count). Beside each record, every field that the
// program's design names has a reference under that name (PlayerX, DoorCount,
// FisheyeTable), and code reaches the field through it. Only the reset below,
// and tools that copy a record whole, name the record itself. The level is
// the one record laid out as its file is (LevelMapRecord LevelMap), and it is
// read through Grid and TextureName.
//
// Every piece of program state back to zero, as at program start.
void ResetProgramState();

// The introduction screen and the closing statistics, line by line.
std::vector<std::string> IntroductionLines();
std::vector<std::string> StatisticsLines(int32_t frames, int32_t elapsedTicks);

}  // namespace qvn
