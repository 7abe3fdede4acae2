// What a play runs with: each setting from the command line when it is
// there, else from the settings file, else its default.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/frame_schedule.h"
#include "platform/input_bindings.h"
#include "shell/command_line.h"

namespace qvn {

struct PlaySettings {
  FramePace pace;
  std::optional<std::filesystem::path> dataDirectory;  // none: found as ChooseDataDirectory says
  std::filesystem::path screenshotDirectory = ".";
  bool fullscreen = false;
  InputBindings bindings = InputBindings::Defaults();
};

// Reads the settings file that `options` names, or the usual one; a file
// that cannot be used throws ConfigError (shell/config_file.h).
PlaySettings ResolvePlaySettings(const PlatformOptions& options);

}  // namespace qvn
