// qvntool bench: how fast the frame loop's drawing runs on this machine, part
// by part, on the data files of the current directory.
#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/quiet.h"
#include "tools/bench_sweep.h"
#include "tools/commands.h"
#include "tools/frame_setup.h"
#include "tools/frame_timing.h"

namespace qvn::tool {

namespace {

constexpr int SweepPoseCount = 9;

struct BenchOptions {
  Pose pose{};
  bool posed = false, floor = true, ice = false, sweep = false;
  long frames = 1000;
};

BenchOptions ParseBenchOptions(const Args& args) {
  BenchOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& { return OptionValue(args, i); };
    if (a == "--at") {
      o.pose = ParsePose(value());
      o.posed = true;
    } else if (a == "--frames") {
      const std::string& text = value();
      size_t used = 0;
      try {
        o.frames = std::stol(text, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used != text.size() || o.frames < 1 || o.frames > 10000000)
        throw UsageError{"--frames must be a whole number from 1 to 10000000, not '" + text + "'"};
    } else if (a == "--nofloor") o.floor = false;
    else if (a == "--ice") o.ice = true;
    else if (a == "--sweep") o.sweep = true;
    else throw UsageError{"unknown option '" + a + "'"};
  }
  if (o.sweep && o.posed) throw UsageError{"--sweep chooses its own poses: no --at with it"};
  return o;
}

void PrintPose(const BenchOptions& o, uint8_t* video) {
  const FrameTiming t = TimeFrames(o.pose, o.frames, o.floor, video);
  std::printf("%ld frames from %d,%d,%d in %.3f s: %.1f frames per second\n", o.frames, o.pose.x,
              o.pose.y, o.pose.angle, t.seconds, t.seconds > 0 ? o.frames / t.seconds : 0.0);
  const struct {
    const char* name;
    StageTime time;
  } stages[] = {{"view cast", t.cast},
                {o.floor ? "floor and ceiling" : "flat fill", t.floor},
                {"walls", t.walls},
                {"copy to video memory", t.copy},
                {"whole frame", t.frame}};
  for (const auto& s : stages)
    std::printf("  %-22s %9.1f us per frame, median %.1f\n", s.name, s.time.mean, s.time.median);
  std::printf("  mean ray length %.0f\n", t.meanRay);
}

// One line a pose, by growing mean ray length: where the time of each stage
// goes as the view deepens.
void PrintSweep(const BenchOptions& o, uint8_t* video) {
  const std::vector<Pose> poses = SweepPoses(SweepPoseCount);
  std::printf("%zu poses from a wall to the longest view, %ld frames each; median us per frame\n",
              poses.size(), o.frames);
  std::printf("  %-16s %6s %7s %7s %7s %7s %7s\n", "pose", "ray", "cast", o.floor ? "floor" : "flat",
              "walls", "copy", "frame");
  for (const Pose& p : poses) {
    const FrameTiming t = TimeFrames(p, o.frames, o.floor, video);
    const std::string at = std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.angle);
    std::printf("  %-16s %6.0f %7.1f %7.1f %7.1f %7.1f %7.1f\n", at.c_str(), t.meanRay, t.cast.median,
                t.floor.median, t.walls.median, t.copy.median, t.frame.median);
  }
}

}  // namespace

int Bench(const Args& args) {
  BenchOptions o = ParseBenchOptions(args);
  QuietPlatform platform;
  InstallPlatform(&platform);
  struct Uninstall {
    ~Uninstall() { InstallPlatform(nullptr); }
  } uninstall;
  const Pose start = StartUpForFrames(o.ice);
  if (!o.posed) o.pose = start;
  if (o.sweep) PrintSweep(o, platform.VideoMemory());
  else PrintPose(o, platform.VideoMemory());
  return 0;
}

}  // namespace qvn::tool
