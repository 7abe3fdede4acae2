// The platform's options, which start with "--" (and -h): they are taken off
// the command line before the engine sees it, so the engine's first argument
// is the first that remains.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frame_schedule.h"

namespace qvn {

// What the command line says; what it leaves out comes from the settings
// file (shell/play_settings.h).
struct PlatformOptions {
  std::optional<FramePace> pace;                             // --fps
  std::optional<std::filesystem::path> dataDirectory;        // --data DIR
  std::optional<std::filesystem::path> screenshotDirectory;  // --screenshots DIR
  std::optional<std::filesystem::path> configFile;           // --config FILE
  bool fullscreen = false;                                   // --fullscreen
  bool help = false, version = false;                        // --help or -h, --version
  std::set<std::string> given;  // the options seen, which may come once each
};

// A command line the platform cannot carry out; `message` is one line.
struct OptionError {
  std::string message;
};

// When args[i] is one of the platform's options, takes it into `options`
// (moving i onto its value, if it has one) and returns true; false for any
// other argument. A missing or bad value, or an option given a second time,
// throws OptionError.
bool TakePlatformOption(const std::vector<std::string>& args, size_t& i, PlatformOptions& options);

// The whole command line of the program: every argument that starts with "--"
// (and -h) is the platform's, an unknown one throws OptionError, and "--"
// alone ends them. Returns the engine's arguments, in their order.
std::vector<std::string> SplitCommandLine(const std::vector<std::string>& args,
                                          PlatformOptions& options);

// "70", "max" or "display"; throws OptionError naming `name` for anything else.
FramePace ParseFramePace(std::string_view text, std::string_view name = "--fps");

// The help lines of the options above, indented by two spaces.
std::string PlatformOptionsHelp();

}  // namespace qvn
