/*
 * Merges the command line and the settings file, setting by setting, into one PlaySettings.
 */
#include "shell/play_settings.h"

#include "shell/config_file.h"

namespace qvn {

PlaySettings ResolvePlaySettings(const PlatformOptions& options) {
  const ConfigSettings file = LoadConfig(options.configFile);
  PlaySettings s;
  s.pace = options.pace.value_or(file.pace.value_or(FramePace{}));
  s.dataDirectory = options.dataDirectory ? options.dataDirectory : file.dataDirectory;
  s.screenshotDirectory = options.screenshotDirectory.value_or(file.screenshotDirectory.value_or("."));
  // The command line can turn fullscreen on, but not off when the file asks for it.
  s.fullscreen = options.fullscreen || file.fullscreen.value_or(false);
  s.bindings = file.bindings;
  return s;
}

}  // namespace qvn
