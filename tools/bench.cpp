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
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/platform.h"
#include "platform/quiet.h"
#include "platform/run_error.h"
#include "shell/driver.h"
#include "tables/angles.h"
#include "tools/bench_sweep.h"
#include "tools/commands.h"
#include "tools/frame_report.h"
#include "tools/frame_setup.h"
#include "tools/window_factory.h"
#include "world/framebuffer.h"

namespace qvn::tool {

namespace {

using Clock = std::chrono::steady_clock;

struct BenchOptions {
  Pose pose{};
  bool posed = false, floor = true, ice = false, sweep = false;
  long frames = 1000;
  bool framesGiven = false;
  bool window = true;  // also through a window, when one can be opened
  bool pace = false;   // the window at a pace: how evenly it presents, and its CPU use
  FramePace rate;
  std::string against;  // the folder of the yardsticks run beside the drawing, or none
  int rounds = 1;
  bool roundsGiven = false;
};

// Rounds of the drawing and the yardsticks, taken in turn, unless --rounds says otherwise.
constexpr int AgainstRounds = 7;

// Frames presented at a pace unless --frames says otherwise: 5 s at 70 a second.
constexpr long PacedFrames = 350;

BenchOptions ParseBenchOptions(const Args& args) {
  BenchOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& { return OptionValue(args, i); };
    if (a == "--at") {
      o.pose = ParsePose(value());
      o.posed = true;
    } else if (a == "--frames") {
      o.frames = ParseNumber<long>(value(), 1, 10000000, "--frames");
      o.framesGiven = true;
    } else if (a == "--nofloor") o.floor = false;
    else if (a == "--ice") o.ice = true;
    else if (a == "--sweep") o.sweep = true;
    else if (a == "--no-window") o.window = false;
    else if (a == "--against") o.against = value();
    else if (a == "--rounds") {
      o.rounds = ParseNumber<int>(value(), 1, 1000, "--rounds");
      o.roundsGiven = true;
    }
    else if (a == "--pace") o.pace = true;
    else if (a == "--fps") {
      try {
        o.rate = ParseFramePace(value());
      } catch (const OptionError& e) {
        throw UsageError{e.message};
      }
    } else throw UsageError{"unknown option '" + a + "'"};
  }
  if (o.sweep && o.posed) throw UsageError{"--sweep chooses its own poses: no --at with it"};
  if (o.sweep && o.pace) throw UsageError{"--sweep times the drawing alone: no --pace with it"};
  if (o.pace && !o.window) throw UsageError{"--pace needs the window that --no-window leaves out"};
  if (o.pace && !o.framesGiven) o.frames = PacedFrames;
  if (!o.against.empty() && o.pace) throw UsageError{"--against times the drawing alone: no --pace with it"};
  if (!o.against.empty() && !o.roundsGiven) o.rounds = AgainstRounds;
  return o;
}

// The median microseconds per frame that a yardstick prints after "median ";
// a ProgramError when it cannot be run or prints none.
double RunYardstick(const std::string& command) {
#ifdef _WIN32
  FILE* out = _popen(command.c_str(), "r");
#else
  FILE* out = popen(command.c_str(), "r");
#endif
  if (!out) throw ProgramError(1, "cannot run " + command);
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
#ifdef _WIN32
  const int status = _pclose(out);
#else
  const int status = pclose(out);
#endif
  const size_t at = text.find("median ");
  if (status != 0 || at == std::string::npos)
    throw ProgramError(1, "the yardstick " + command + " gave no median (exit status " + std::to_string(status) + ")");
  return std::strtod(text.c_str() + at + 7, nullptr);
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The yardsticks as programs of the folder given to --against, each run
// for its frames at the pose and its median read from what it prints.
class YardstickPrograms final : public Yardsticks {
 public:
  explicit YardstickPrograms(const std::string& dir) : dir_(ShellQuoted(dir + "/")) {}
  double FillLimit(long frames) override { return RunYardstick(dir_ + "qvn_limit " + std::to_string(frames)); }
  double Textbook(const Pose& p, long frames) override {
    return RunYardstick(dir_ + "qvn_textbook qvntut8.map " + std::to_string(p.x) + " " + std::to_string(p.y) + " " +
                        std::to_string(p.angle) + " " + std::to_string(frames));
  }

 private:
  std::string dir_;
};

ReportOptions ReportOf(const BenchOptions& o) { return ReportOptions{o.frames, o.floor, o.rounds}; }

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
  DrawFrame(o.pose.x, o.pose.y, o.pose.angle, o.floor);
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

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t i = std::min(values.size() - 1, static_cast<size_t>(p * (values.size() - 1) + 0.5));
  return values[i];
}

// Unpaced: the processor time and the wall time a presentation costs, of
// the same frame again and of a new view every frame (turning a unit a
// frame, as in play), measured as the drawing with presentation less the
// drawing alone, in rounds taken in turn; medians over the rounds.
void BenchPresentation(const BenchOptions& o, Platform& window) {
  DrawPose(o, window.VideoMemory());
  window.PresentVideoMemory();  // the first one sizes the surfaces
  std::printf("window: %s\n", window.PresentationInfo().c_str());
  constexpr int Rounds = 11;
  const long perRound = std::max(1L, o.frames / Rounds);
  struct Use {
    double cpu, wall;  // ms per frame
  };
  BenchOptions at = o;
  auto run = [&](bool draw, bool turn, bool present) {
    const double cpu = ProcessorSeconds();
    const Clock::time_point begin = Clock::now();
    for (long f = 0; f < perRound; ++f) {
      if (turn) at.pose.angle = int16_t(at.pose.angle == Angle360 ? 1 : at.pose.angle + 1);
      if (draw) DrawPose(at, window.VideoMemory());
      if (present) window.PresentVideoMemory();
    }
    return Use{(ProcessorSeconds() - cpu) * 1000 / perRound, Milliseconds(Clock::now() - begin) / perRound};
  };
  std::vector<double> alone, aloneWall, drawn, drawnWall, turned, turnedWall, drawing, newView;
  for (int r = 0; r < Rounds; ++r) {
    const Use a = run(false, false, true), d = run(true, false, true);
    const Use t = run(true, true, true), w = run(true, true, false);
    alone.push_back(a.cpu), aloneWall.push_back(a.wall);
    drawn.push_back(d.cpu), drawnWall.push_back(d.wall);
    turned.push_back(t.cpu), turnedWall.push_back(t.wall);
    drawing.push_back(w.cpu);
    newView.push_back(t.cpu - w.cpu);
  }
  const struct {
    const char* name;
    const std::vector<double>& cpu;
    const std::vector<double>* wall;
  } lines[] = {{"presentation alone", alone, &aloneWall},
               {"drawing and presentation", drawn, &drawnWall},
               {"turning: drawn, presented", turned, &turnedWall},
               {"turning: drawn alone", drawing, nullptr},
               {"turning: presentation", newView, nullptr}};
  for (const auto& l : lines) {
    std::printf("  %-28s %7.3f ms CPU (all threads)", l.name, Percentile(l.cpu, 0.5));
    if (l.wall) std::printf(", %7.3f ms wall per frame", Percentile(*l.wall, 0.5));
    std::printf("\n");
  }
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
  const Pose start = StartUpForFrames(o.ice);
  if (!o.posed) o.pose = start;
  std::unique_ptr<YardstickPrograms> yardsticks;
  if (!o.against.empty()) yardsticks = std::make_unique<YardstickPrograms>(o.against);
  if (o.sweep) {
    PrintSweep(ReportOf(o), yardsticks.get(), platform.VideoMemory());
    return 0;
  }
  if (yardsticks) PrintPoseTable(ReportOf(o), o.pose, yardsticks.get(), platform.VideoMemory());
  else PrintStages(ReportOf(o), o.pose, platform.VideoMemory());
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
