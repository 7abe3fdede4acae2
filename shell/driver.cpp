/*
 * Runs the program from the introduction screen to the closing statistics. RunProgram calls
 * StartUp, FrameLoop and ShutDown in turn, and they share their state through the global records.
 * Each pass draws into FrameBuffer, copies it to video memory, presents it and then moves the
 * world on. GraphicsPhase marks the span in which a ProgramError must first give back the keyboard
 * and text mode. DrawFrame, AdvanceWorld and LoadGraphicsData stand apart from the loop so that
 * tools can call them without it.
 */
#include "shell/driver.h"

#include <cstring>

#include "control/collision.h"
#include "control/doors.h"
#include "control/keyboard.h"
#include "control/motion.h"
#include "control/player.h"
#include "platform/run_error.h"
#include "raycast/viewcast.h"
#include "render/floor.h"
#include "render/walls.h"
#include "tables/angles.h"
#include "tables/extended.h"
#include "tables/tables.h"
#include "text/escaped.h"
#include "world/door_table.h"
#include "world/framebuffer.h"
#include "world/level.h"
#include "world/pictures.h"
#include "world/texture_slots.h"

namespace qvn {

DriverState Driver;

namespace {

std::string Spaces(int n) { return std::string(n, ' '); }

void WriteLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) WriteLineOrStop(line);
}

void StartUp(const RunHooks& hooks) {
  Sys().ConsoleClear();
  WriteLines(IntroductionLines());
  Sys().ConsoleWaitKey();

  QuitRequested = false;
  FrameCount = 0;
  TurnSpeed = 0.0;
  MoveSpeed = 0.0;
  FloorTexture = FloorSlotNormal;
  IceMode = false;

  // Only the first argument counts, and it must match exactly; anything else leaves the floor on.
  FloorEnabled = Sys().FirstArgument() != "-nofloor";

  InitAngleConstants();
  BuildTables();

  // Must come before LoadGraphicsData, which takes the texture names from LevelMap.
  LoadLevel();

  PlayerAngle = static_cast<int16_t>(Angle270);
  PlayerX = StartX;
  PlayerY = StartY;
  MoveInput = 0;
  if (hooks.start) {
    PlayerX = hooks.start->x;
    PlayerY = hooks.start->y;
    PlayerAngle = hooks.start->angle;
  }

  // GraphicsPhase is set only once the old handler is saved, so RunProgram never restores a stale
  // one, and before the video mode and data loading, so a failure there is undone.
  SavedKeyboardHandler = Sys().SetKeyboardHandler(&KeyboardIsr);
  GraphicsPhase = true;

  Sys().SetVideoMode(VideoModeGraphics);

  LoadGraphicsData();

  DoorCount = 0;
  DoorRequested = false;

  // Read last, so that waiting for a key and loading do not lower the frame rate.
  StartTicks = static_cast<int32_t>(Sys().ReadTicks());
}

// Draws before moving, so the first frame shows the start pose. Quitting is tested at the end of a
// pass, so at least one frame is presented and afterPass runs for the last one too.
void FrameLoop(const RunHooks& hooks) {
  bool quit = false;
  while (!quit) {
    DrawFrame(static_cast<int16_t>(PlayerX), static_cast<int16_t>(PlayerY), PlayerAngle,
              FloorEnabled);
    CopyBuffer(FrameBuffer, Sys().VideoMemory());
    Sys().PresentVideoMemory();
    ++FrameCount;
    AdvanceWorld();
    if (hooks.afterPass) hooks.afterPass();
    quit = QuitRequested.load();
  }
}

int ShutDown() {
  // Unsigned subtraction stays right when the tick counter wraps: from 4294967290 to 4 is 10
  // ticks.
  ElapsedTicks = static_cast<int32_t>(static_cast<uint32_t>(Sys().ReadTicks()) -
                                      static_cast<uint32_t>(StartTicks));
  Sys().SetVideoMode(VideoModeText);
  Sys().SetKeyboardHandler(SavedKeyboardHandler);
  // The keyboard and screen are back by now, so an error in the steps below does not make
  // RunProgram restore them again.
  GraphicsPhase = false;
  ReleaseTables();
  Sys().ReleaseBlock(FrameBuffer, PageSize);
  FrameBuffer = nullptr;
  WriteLines(StatisticsLines(FrameCount, ElapsedTicks));
  Sys().ConsoleWaitKey();
  return 0;
}

}  // namespace

// IceMode is read after ApplyKeyRequests, so a change made there acts in the same pass. The motion
// model must run before MovePlayer takes the step.
void AdvanceWorld() {
  ApplyKeyRequests();
  UpdateDoors();
  if (!IceMode)
    MoveNormal(StepX, StepY);
  else
    MoveIcy(StepX, StepY);
  MovePlayer();
}

// The floor argument decides, not FloorEnabled, so a tool can draw either way whatever the
// program's setting.
void DrawFrame(int16_t x, int16_t y, int16_t angle, bool floor) {
  CastView(x, y, angle);
  if (floor) DrawFloorCeiling(x, y, angle);
  else FillFloorCeilingFlat();
  DrawWalls();
}

void LoadGraphicsData() {
  FrameBuffer = static_cast<uint8_t*>(AllocateOrStop(PageSize));
  for (int slot = 1; slot <= TextureSlotCount; ++slot)
    Textures[slot] = static_cast<uint8_t*>(AllocateOrStop(TextureBytes));

  LoadPalette("qvntut8.pal");
  // Follows LoadPalette, which would otherwise overwrite the entry.
  SetDacColor(255, 0, 0, 0);

  for (int slot = 1; slot <= TextureSlotCount; ++slot) {
    const std::string name = SlotFileName(LevelMap, slot);
    // A slot without a file name keeps its allocated block but gets no texture.
    if (!name.empty()) LoadTexture(name, slot);
  }

  LoadPicture("bkg.vga", FrameBuffer, 0, 0);
}

std::vector<std::string> IntroductionLines() {
  // The box is 64 wide, so the parts between its side stars must add up to 62: 13 + 38 + 11 for
  // the title, 22 + 15 + 25 below it.
  const std::string stars = Spaces(6) + std::string(64, '*');
  const std::string frame = Spaces(6) + "*" + Spaces(62) + "*";
  const std::string indent = Spaces(6);
  return {
      stars,
      frame,
      indent + "*" + Spaces(13) + "3D ENGINE - ADVANCED QUARTENMOOR STYLE" + Spaces(11) + "*",
      indent + "*" + Spaces(22) + "by : Brannoveth" + Spaces(25) + "*",
      frame,
      stars,
      "",
      indent + "Hiya!",
      indent + "Welcome to the Kestrune Programming Tips #8",
      indent + "This one is on advanced raycasting.",
      indent + "Not much to be said about this program. Controls :",
      "",
      indent + "Movement  : Arrow keys",
      indent + "Open door : Space",
      indent + "Quit game : ESC",
      indent + "In the last minute I decided to add a fun little feature in the",
      indent + "sample program - namely the ICE effect! During play press 'I' to",
      indent + "toggle between normal and icy floor :)",
      "",
      indent + "Start the program with 'QVNTUT8.EXE -nofloor' to remove floor/ceil.",
      "",
      indent + "Have fun ! ",
      indent + "Brannoveth^Kestrune" + Spaces(18) + "Press a key...",
  };
}

std::vector<std::string> StatisticsLines(int32_t frames, int32_t elapsedTicks) {
  // frames / (ticks / 18.2) in the 80-bit extended format, each division
  // rounded to its 64-bit mantissa; emulated, since few machines have that
  // format. A run shorter than one tick has no measurable rate: 0.00.
  std::string text = "0.00";
  if (elapsedTicks != 0) {
    // The ratio 182/10 stands for 18.2 ticks a second: 364 ticks are 20 seconds, and 1400 frames
    // in them give 70.00.
    const Extended seconds = ExtendedDivide(ExtendedFromInteger(elapsedTicks), ExtendedRatio(182, 10));
    text = ExtendedFixed(ExtendedDivide(ExtendedFromInteger(frames), seconds), 2);
  }
  return {
      "All done... ",
      "CU in my next tutorial - Brannoveth^QVN",
      "",
      std::to_string(frames) + " frames rendered...",
      text + " Frames per second.",
  };
}

int RunProgram(const RunHooks& hooks) {
  GraphicsPhase = false;
  try {
    StartUp(hooks);
    FrameLoop(hooks);
    return ShutDown();
  } catch (const ProgramError& e) {
    // Before the graphics phase no handler has been saved, and after it ShutDown has already
    // restored everything.
    if (GraphicsPhase) {
      Sys().SetKeyboardHandler(SavedKeyboardHandler);
      Sys().SetVideoMode(VideoModeText);
      GraphicsPhase = false;
    }
    // An interrupt by the user has nothing to report.
    if (*e.what()) Sys().ReportError(OneLine(e.what()));
    return e.code;
  }
}

}  // namespace qvn
