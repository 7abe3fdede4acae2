// The window backend: a desktop window for mode 13h, the terminal for text.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/platform.h"

namespace qvn {

// Exit code when the graphics mode cannot be entered because no window can
// be opened (no display, or none that SDL can use).
inline constexpr int ErrorNoWindow = 1;
// Exit code when the display goes away under the window (the X server gone,
// the window destroyed): play ends with the statistics, not as asked.
inline constexpr int ErrorDisplayLost = 1;

// What the window takes from the settings beyond the platform's own.
struct WindowSettings {
  bool fullscreen = false;  // open at the desktop's resolution
  std::filesystem::path screenshotDirectory = ".";  // where F12 saves the frame
};

std::unique_ptr<Platform> MakeWindowPlatform(const WindowSettings& settings = {});

}  // namespace qvn
