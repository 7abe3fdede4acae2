// qvntut8 [OPTIONS] [-nofloor]: the program in a window.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/standard_output.h"
#include "platform/stop_signals.h"
#include "platform/window.h"
#include "shell/command_line.h"
#include "shell/config_file.h"
#include "shell/driver.h"
#include "shell/install_location.h"
#include "shell/overlay_source.h"
#include "shell/play_settings.h"
#include "shell/program_usage.h"
#include "text/escaped.h"

namespace {

// The exit code once standard output is checked: what was printed has to
// have got out.
int CheckedExit(int code) {
  const std::string failure = qvn::StandardOutputFailure();
  if (failure.empty()) return code;
  std::fprintf(stderr, "qvntut8: standard output: %s\n", failure.c_str());
  return code != 0 ? code : 1;
}

}  // namespace

int main(int argc, char** argv) {
  qvn::WatchStandardOutput();
  qvn::PlatformOptions options;
  std::vector<std::string> engineArgs;
  try {
    engineArgs = qvn::SplitCommandLine(std::vector<std::string>(argv + 1, argv + argc), options);
  } catch (const qvn::OptionError& e) {
    std::fprintf(stderr, "qvntut8: %s (see qvntut8 --help)\n", qvn::OneLine(e.message).c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(qvn::ProgramHelp().c_str(), stdout);
    return CheckedExit(0);
  }
  if (options.version) {
    std::printf("qvntut8 %s\n", std::string(qvn::ProgramVersion()).c_str());
    return CheckedExit(0);
  }
  qvn::PlaySettings settings;
  try {
    settings = qvn::ResolvePlaySettings(options);
  } catch (const qvn::ConfigError& e) {
    std::fprintf(stderr, "qvntut8: %s\n", qvn::OneLine(e.message).c_str());
    return 2;
  }

  // From here on SIGINT, SIGTERM and SIGHUP end the run cleanly, with 128 + their number.
  qvn::CatchStopSignals();
  std::unique_ptr<qvn::Platform> platform =
      qvn::MakeWindowPlatform({settings.fullscreen, settings.screenshotDirectory});
  platform->SetArguments(engineArgs);
  platform->SetFramePace(settings.pace);
  platform->SetBindings(settings.bindings);
  platform->SetOverlaySource(&qvn::DescribeFrameForOverlay);
  platform->SetDataDirectory(qvn::ChooseDataDirectory(settings.dataDirectory, qvn::ExecutableDirectory()));
  qvn::InstallPlatform(platform.get());
  const int code = qvn::RunProgram();
  // A file that is there but cannot be read needs no word on making a data set.
  if (code == qvn::ErrorFileNotFound && platform->FileFailureReason().empty())
    platform->ReportError(qvn::MissingDataHint(platform->DataDirectory()));
  return CheckedExit(code);
}
