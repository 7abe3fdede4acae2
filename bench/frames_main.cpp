// qvn_frames: qvntool bench's report on the drawing as a program of its own,
// built natively and for wasm, so that the two builds of the engine run the
// same benchmark side by side (scripts/bench-web, make bench-web). It draws
// from the data files of the current directory.
//
//   qvn_frames [--frames N] [--at X,Y,ANGLE | --sweep] [--rounds N] [--nofloor] [--ice]
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/quiet.h"
#include "platform/run_error.h"
#include "tools/commands/commands.h"
#include "tools/commands/view_options.h"
#include "tools/frames/frame_report.h"
#include "tools/frames/frame_setup.h"
#include "world/framebuffer.h"

namespace {

using namespace qvn::tool;

int Run(const Args& args) {
  ReportOptions o{1000, true, 1};
  ViewOptions view;
  bool sweep = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (TakeViewOption(args, i, view)) continue;
    if (a == "--frames") {
      o.frames = ParseNumber<long>(OptionValue(args, i), 1, 10000000, "--frames");
    } else if (a == "--rounds") {
      o.rounds = ParseNumber<int>(OptionValue(args, i), 1, 1000, "--rounds");
    } else if (a == "--sweep") {
      sweep = true;
    } else {
      throw UsageError{"unknown option '" + a + "'"};
    }
  }
  if (sweep && view.pose) throw UsageError{"--sweep chooses its own poses: no --at with it"};
  o.floor = view.floor;
  qvn::QuietPlatform platform;
  qvn::InstallPlatform(&platform);
  const Pose start = StartUpForFrames(view.ice);
  const Pose pose = view.pose.value_or(start);
  if (sweep) PrintSweep(o, nullptr, platform.VideoMemory());
  else if (o.rounds > 1) PrintPoseTable(o, pose, nullptr, platform.VideoMemory());
  else PrintStages(o, pose, platform.VideoMemory());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(Args(argv + 1, argv + argc));
  } catch (const UsageError& e) {
    std::fprintf(stderr,
                 "qvn_frames: %s; usage: qvn_frames [--frames N] [--at X,Y,ANGLE | --sweep] [--rounds N] "
                 "[--nofloor] [--ice]\n",
                 e.message.c_str());
    return 2;
  } catch (const qvn::ProgramError& e) {
    std::fprintf(stderr, "qvn_frames: %s\n", e.what());
    return 1;
  }
}
