// The command line of qvntool play: its own options, the platform's (--fps,
// --data, --fullscreen, --screenshots, --config, --help, --version) and,
// after "--", the program's arguments.
#pragma once

#include <optional>
#include <string>

#include "shell/command_line.h"
#include "tools/commands/commands.h"
#include "tools/frames/frame_setup.h"

namespace qvn::tool {

struct PlayOptions {
  bool headless = false;
  std::string demo, record, dump, trace;
  std::optional<Pose> start;  // --start: a play-test's start instead of the level's
  PlatformOptions platform;
  Args programArgs;
};

// Throws UsageError for an unknown option, a missing or bad value, or an
// option given twice.
PlayOptions ParsePlayOptions(const Args& args);

}  // namespace qvn::tool
