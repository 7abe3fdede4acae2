// qvntool bench: how fast the frame loop's drawing runs on this machine, part
// by part, on the data files of the current directory; then what showing the
// same frames in a window costs, or how evenly a paced window presents them.
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/quiet.h"
#include "platform/run_error.h"
#include "shell/command_line.h"
#include "shell/driver.h"
#include "tools/commands/commands.h"
#include "tools/commands/view_options.h"
#include "tools/commands/window_factory.h"
#include "tools/frames/bench_sweep.h"
#include "tools/frames/frame_setup.h"
#include "tools/frames/frame_timing.h"
#include "world/framebuffer.h"

namespace qvn::tool {

namespace {

constexpr int SweepPoseCount = 9;

using Clock = std::chrono::steady_clock;

struct BenchOptions {
  ViewOptions view;  // the start without --at
  bool sweep = false;
  long frames = 1000;
  bool framesGiven = false;
  bool window = true;  // also through a window, when one can be opened
  bool pace = false;   // the window at a pace: how evenly it presents, and its CPU use
  FramePace rate;
};

// Frames presented at a pace unless --frames says otherwise: 5 s at 70 a second.
constexpr long PacedFrames = 350;

BenchOptions ParseBenchOptions(const Args& args) {
  BenchOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& { return OptionValue(args, i); };
    if (TakeViewOption(args, i, o.view)) continue;
    if (a == "--frames") {
      o.frames = ParseNumber<long>(value(), 1, 10000000, "--frames");
      o.framesGiven = true;
    } else if (a == "--sweep") o.sweep = true;
    else if (a == "--no-window") o.window = false;
    else if (a == "--pace") o.pace = true;
    else if (a == "--fps") {
      try {
        o.rate = ParseFramePace(value());
      } catch (const OptionError& e) {
        throw UsageError{e.message};
      }
    } else throw UsageError{"unknown option " + Quoted(a)};
  }
  if (o.sweep && o.view.pose) throw UsageError{"--sweep chooses its own poses: no --at with it"};
  if (o.sweep && o.pace) throw UsageError{"--sweep times the drawing alone: no --pace with it"};
  if (o.pace && !o.window) throw UsageError{"--pace needs the window that --no-window leaves out"};
  if (o.pace && !o.framesGiven) o.frames = PacedFrames;
  return o;
}

void PrintPose(const BenchOptions& o, uint8_t* video) {
  const FrameTiming t = TimeFrames(*o.view.pose, o.frames, o.view.floor, video);
  std::printf("%ld frames from %d,%d,%d in %.3f s: %.1f frames per second\n", o.frames, o.view.pose->x,
              o.view.pose->y, o.view.pose->angle, t.seconds, t.seconds > 0 ? o.frames / t.seconds : 0.0);
  const struct {
    const char* name;
    StageTime time;
  } stages[] = {{"view cast", t.cast},
                {o.view.floor ? "floor and ceiling" : "flat fill", t.floor},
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
  std::printf("  %-16s %6s %7s %7s %7s %7s %7s\n", "pose", "ray", "cast", o.view.floor ? "floor" : "flat",
              "walls", "copy", "frame");
  for (const Pose& p : poses) {
    const FrameTiming t = TimeFrames(p, o.frames, o.view.floor, video);
    const std::string at = std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.angle);
    std::printf("  %-16s %6.0f %7.1f %7.1f %7.1f %7.1f %7.1f\n", at.c_str(), t.meanRay, t.cast.median,
                t.floor.median, t.walls.median, t.copy.median, t.frame.median);
  }
}

// Processor time of the whole process, every thread of it (the graphics
// libraries' own included), in seconds.
double ProcessorSeconds() {
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    return ((uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime) / 1e7;  // 100 ns units
  };
  return seconds(kernel) + seconds(user);
#else
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(use.ru_utime) + seconds(use.ru_stime);
#endif
}

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The frame of `pose` as the loop draws it, into `videoMemory`.
void DrawPose(const BenchOptions& o, uint8_t* videoMemory) {
  DrawFrame(o.view.pose->x, o.view.pose->y, o.view.pose->angle, o.view.floor);
  CopyBuffer(FrameBuffer, videoMemory);
}

// A window in graphics mode with the colour registers of `from`; nothing
// (and a line saying why) when none can be opened.
std::unique_ptr<Platform> OpenBenchWindow(const Platform& from, FramePace pace) {
  if (!MakeWindow) {
    std::printf("window: none in this build\n");
    return nullptr;
  }
  std::unique_ptr<Platform> window = MakeWindow();
  window->SetFramePace(pace);
  try {
    window->SetVideoMode(VideoModeGraphics);
  } catch (const ProgramError& e) {
    std::printf("window: %s\n", e.what());
    return nullptr;
  }
  window->WriteDacIndex(0);
  for (const DacColor& c : from.DacTable())
    for (uint8_t level : {c.red, c.green, c.blue}) window->WriteDacData(level);
  return window;
}

// Unpaced: the processor time and the wall time a presentation costs, alone
// and with the drawing of the frame before it, as in play.
void BenchPresentation(const BenchOptions& o, Platform& window) {
  DrawPose(o, window.VideoMemory());
  window.PresentVideoMemory();  // the first one sizes the surfaces
  std::printf("window: %s\n", window.PresentationInfo().c_str());
  struct Run {
    const char* name;
    bool draw;
  };
  for (const Run& run : {Run{"presentation alone", false}, Run{"drawing and presentation", true}}) {
    const double cpu = ProcessorSeconds();
    const Clock::time_point begin = Clock::now();
    for (long f = 0; f < o.frames; ++f) {
      if (run.draw) DrawPose(o, window.VideoMemory());
      window.PresentVideoMemory();
    }
    const double wall = Milliseconds(Clock::now() - begin) / o.frames;
    const double used = (ProcessorSeconds() - cpu) * 1000 / o.frames;
    std::printf("  %-26s %7.3f ms CPU (all threads), %7.3f ms wall per frame\n", run.name, used,
                wall);
  }
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t i = std::min(values.size() - 1, static_cast<size_t>(p * (values.size() - 1) + 0.5));
  return values[i];
}

// Paced: the time between successive presentations and the processor time
// the whole process takes meanwhile, as a share of one core.
void BenchPacing(const BenchOptions& o, Platform& window) {
  std::printf("window: %s\n", window.PresentationInfo().c_str());
  std::vector<double> intervals;
  intervals.reserve(static_cast<size_t>(o.frames));
  DrawPose(o, window.VideoMemory());
  window.PresentVideoMemory();
  const double cpu = ProcessorSeconds();
  const Clock::time_point begin = Clock::now();
  Clock::time_point last = begin;
  for (long f = 0; f < o.frames; ++f) {
    DrawPose(o, window.VideoMemory());
    window.PresentVideoMemory();
    const Clock::time_point now = Clock::now();
    intervals.push_back(Milliseconds(now - last));
    last = now;
  }
  const double wall = std::chrono::duration<double>(last - begin).count();
  const double used = ProcessorSeconds() - cpu;
  std::printf("%ld frames paced in %.3f s: %.2f frames per second\n", o.frames, wall,
              o.frames / wall);
  std::printf("  interval between presentations: median %.3f ms, 99th percentile %.3f ms, "
              "longest %.3f ms\n",
              Percentile(intervals, 0.5), Percentile(intervals, 0.99),
              *std::max_element(intervals.begin(), intervals.end()));
  std::printf("  CPU (all threads): %.3f ms per frame, %.1f%% of one core\n",
              used * 1000 / o.frames, 100 * used / wall);
}

}  // namespace

int Bench(const Args& args) {
  BenchOptions o = ParseBenchOptions(args);
  QuietPlatform platform;
  InstallPlatform(&platform);
  const Pose start = StartUpForFrames(o.view.ice);
  if (!o.view.pose) o.view.pose = start;
  if (o.sweep) {
    PrintSweep(o, platform.VideoMemory());
    return 0;
  }
  PrintPose(o, platform.VideoMemory());
  if (!o.window) return 0;

  std::fflush(stdout);
  FramePace unpaced{FramePace::Mode::Unpaced, DefaultFrameRate};
  std::unique_ptr<Platform> window = OpenBenchWindow(platform, o.pace ? o.rate : unpaced);
  if (!window) return 0;
  if (o.pace) BenchPacing(o, *window);
  else BenchPresentation(o, *window);
  return 0;
}

}  // namespace qvn::tool
