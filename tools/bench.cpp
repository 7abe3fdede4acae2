// qvntool bench: how fast the frame loop's drawing runs on this machine, part
// by part, on the data files of the current directory.
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/quiet.h"
#include "raycast/viewcast.h"
#include "render/floor.h"
#include "render/walls.h"
#include "tools/commands.h"
#include "tools/frame_setup.h"
#include "world/framebuffer.h"

namespace qvn::tool {

namespace {

struct BenchOptions {
  Pose pose{};
  bool posed = false, floor = true, ice = false;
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
    else throw UsageError{"unknown option '" + a + "'"};
  }
  return o;
}

using Clock = std::chrono::steady_clock;

struct Stage {
  const char* name;
  Clock::duration total{};
};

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

  Stage cast{"view cast"}, floor{o.floor ? "floor and ceiling" : "flat fill"}, walls{"walls"},
      copy{"copy to video memory"};
  const Clock::time_point begin = Clock::now();
  for (long f = 0; f < o.frames; ++f) {
    // The same steps as a pass of the frame loop, each timed on its own.
    Clock::time_point t0 = Clock::now();
    CastView(o.pose.x, o.pose.y, o.pose.angle);
    Clock::time_point t1 = Clock::now();
    if (o.floor) DrawFloorCeiling(o.pose.x, o.pose.y, o.pose.angle);
    else FillFloorCeilingFlat();
    Clock::time_point t2 = Clock::now();
    DrawWalls();
    Clock::time_point t3 = Clock::now();
    CopyBuffer(FrameBuffer, platform.VideoMemory());
    Clock::time_point t4 = Clock::now();
    cast.total += t1 - t0;
    floor.total += t2 - t1;
    walls.total += t3 - t2;
    copy.total += t4 - t3;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();

  std::printf("%ld frames from %d,%d,%d in %.3f s: %.1f frames per second\n", o.frames, o.pose.x,
              o.pose.y, o.pose.angle, seconds, seconds > 0 ? o.frames / seconds : 0.0);
  for (const Stage* s : {&cast, &floor, &walls, &copy}) {
    const double us = std::chrono::duration<double, std::micro>(s->total).count() / o.frames;
    std::printf("  %-22s %9.1f us per frame\n", s->name, us);
  }
  return 0;
}

}  // namespace qvn::tool
