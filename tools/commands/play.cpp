// qvntool play: the real program, in a window or headless, with key scripts
// played in, recorded, frames dumped and every pass traced.
#include <cstdio>
#include <fstream>
#include <memory>

#include "platform/headless.h"
#include "platform/stop_signals.h"
#include "shell/driver.h"
#include "shell/install_location.h"
#include "shell/overlay_source.h"
#include "shell/play_settings.h"
#include "shell/program_usage.h"
#include "tools/commands/commands.h"
#include "tools/commands/play_options.h"
#include "tools/commands/window_factory.h"
#include "tools/formats/file_bytes.h"
#include "tools/formats/key_script_file.h"
#include "tools/formats/trace.h"

namespace qvn::tool {

WindowFactory MakeWindow = nullptr;

int Play(const Args& args) {
  PlayOptions o = ParsePlayOptions(args);
  // Everything that can be wrong with the options is found before anything
  // runs; a settings file that cannot be used is a ConfigError.
  const PlaySettings settings = ResolvePlaySettings(o.platform);
  KeyScript demo;
  if (!o.demo.empty()) demo = LoadKeyScript(o.demo);
  std::ofstream trace;
  if (!o.trace.empty()) {
    trace.open(o.trace, std::ios::binary | std::ios::trunc);
    if (!trace) throw std::runtime_error(o.trace + ": cannot write the trace");
  }
  // The recording is written after play; a path that cannot take it is found
  // now, and a file already there keeps its content until then.
  if (!o.record.empty() && !std::ofstream(o.record, std::ios::binary | std::ios::app))
    throw std::runtime_error(o.record + ": cannot write the recording");
  if (!o.dump.empty()) std::filesystem::create_directories(o.dump);
  if (!o.headless && !MakeWindow)
    throw UsageError{"this qvntool was built without a window; play with --headless"};

  // SIGINT, SIGTERM and SIGHUP end the run as they end qvntut8's, headless or not.
  CatchStopSignals();
  std::unique_ptr<Platform> platform;
  if (o.headless) platform = std::make_unique<HeadlessPlatform>();
  else platform = MakeWindow({settings.fullscreen, settings.screenshotDirectory});
  platform->SetArguments(o.programArgs);
  platform->SetFramePace(settings.pace);
  platform->SetBindings(settings.bindings);
  platform->SetOverlaySource(&DescribeFrameForOverlay);
  platform->SetDataDirectory(ChooseDataDirectory(settings.dataDirectory, ExecutableDirectory()));
  // Headless play always follows a script: without one it ends after a frame.
  if (o.headless || !o.demo.empty()) platform->SetDemo(demo);
  if (!o.dump.empty()) platform->SetDumpDirectory(o.dump);
  platform->SetRecording(!o.record.empty());
  InstallPlatform(platform.get());

  ResetProgramState();
  RunHooks hooks;
  if (o.start) hooks.start = StartPose{static_cast<uint16_t>(o.start->x), static_cast<uint16_t>(o.start->y), o.start->angle};
  if (trace.is_open()) hooks.afterPass = [&trace] { trace << TraceLine() << '\n'; };
  int code = RunProgram(hooks);
  if (code == ErrorFileNotFound) platform->ReportError(MissingDataHint(platform->DataDirectory()));

  if (!o.record.empty()) {
    // Written whole or not at all: a recording that was there stays until then.
    try {
      WriteFileText(o.record, FormatKeyScript(platform->Recorded()));
    } catch (const std::runtime_error& e) {
      std::fprintf(stderr, "qvntool: %s (the recording is lost)\n", e.what());
      // A run whose recording was lost did not do what was asked.
      if (code == 0) code = 1;
    }
  }
  return code;
}

}  // namespace qvn::tool
