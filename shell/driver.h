// The program: start-up, the frame loop and shutdown, on the installed platform.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace qvn {

extern bool FloorEnabled;
extern int32_t FrameCount;
extern int32_t StartTicks;
extern int32_t ElapsedTicks;
extern KeyHandler SavedKeyboardHandler;

// What a tool may observe of a run without changing it.
struct RunHooks {
  std::function<void()> afterPass;  // after the movement step of every pass
};

// Runs the whole program on Sys() and returns its exit code.
int RunProgram(const RunHooks& hooks = {});

// The graphics part of start-up, after the level: allocates the page and the
// texture blocks, loads the palette (entry 255 black), the textures and the
// background into the page. Tools use it to start from the same page.
void LoadGraphicsData();

// Every piece of program state back to zero, as at program start.
void ResetProgramState();

// The introduction screen and the closing statistics, line by line.
std::vector<std::string> IntroductionLines();
std::vector<std::string> StatisticsLines(int32_t frames, int32_t elapsedTicks);

}  // namespace qvn
