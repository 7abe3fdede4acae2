// qvntool bench: how fast the frame loop's drawing runs on this machine, part
// by part, on a data set (as --data says or found); then what showing the
// same frames in a window costs, or how evenly a paced window presents them.
#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/quiet.h"
#include "platform/run_error.h"
#include "shell/command_line.h"
#include "shell/driver.h"
#include "tables/angles.h"
#include "tools/commands/commands.h"
#include "tools/commands/data_options.h"
#include "tools/commands/view_options.h"
#include "tools/commands/window_factory.h"
#include "tools/formats/file_bytes.h"
#include "tools/frames/bench_sweep.h"
#include "tools/frames/frame_report.h"
#include "tools/frames/frame_setup.h"
#include "world/framebuffer.h"

namespace qvn::tool {

namespace {

using Clock = std::chrono::steady_clock;

struct BenchOptions {
  ViewOptions view;  // the start without --at
  std::optional<std::filesystem::path> data;
  bool sweep = false;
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
  OptionsSeen seen;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& { return OptionValue(args, i); };
    seen.Note(a);
    if (TakeViewOption(args, i, o.view) || TakeDataOption(args, i, o.data)) continue;
    if (a == "--frames") {
      o.frames = ParseNumber<long>(value(), 1, 10000000, "--frames");
      o.framesGiven = true;
    } else if (a == "--sweep") o.sweep = true;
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
    } else throw UsageError{"unknown option " + Quoted(a)};
  }
  if (o.sweep && o.view.pose) throw UsageError{"--sweep chooses its own poses: no --at with it"};
  if (o.sweep && o.pace) throw UsageError{"--sweep times the drawing alone: no --pace with it"};
  if (o.pace && !o.window) throw UsageError{"--pace needs the window that --no-window leaves out"};
  if (o.pace && !o.framesGiven) o.frames = PacedFrames;
  if (!o.against.empty() && o.pace) throw UsageError{"--against times the drawing alone: no --pace with it"};
  if (!o.against.empty() && !o.roundsGiven) o.rounds = AgainstRounds;
  return o;
}

// The median microseconds per frame that a yardstick prints after "median ";
// a ProgramError when it cannot be run or prints none. The program is run
// directly, with its arguments as they are: no shell reads the folder's name.
double RunYardstick(const std::vector<std::string>& argv) {
#ifdef _WIN32
  (void)argv;
  throw ProgramError(1, "--against runs its yardsticks only on POSIX systems");
#else
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw ProgramError(1, "cannot run " + Quoted(argv[0]) + ": " + ErrnoText(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t child = -1;
  const int spawned = posix_spawn(&child, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; spawned == 0 && (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0) text.append(buffer, static_cast<size_t>(n));
    else if (errno != EINTR) break;
  }
  close(pipeFds[0]);
  if (spawned != 0) throw ProgramError(1, "cannot run " + Quoted(argv[0]) + ": " + ErrnoText(spawned));
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const size_t at = text.find("median ");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos)
    throw ProgramError(1, "the yardstick " + Quoted(argv[0]) + " gave no median (exit status " +
                              std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
  return std::strtod(text.c_str() + at + 7, nullptr);
#endif
}

// The yardsticks as programs of the folder given to --against, each run
// for its frames at the pose and its median read from what it prints.
class YardstickPrograms final : public Yardsticks {
 public:
  explicit YardstickPrograms(const std::string& dir) : dir_(dir) {}
  double FillLimit(long frames) override {
    return RunYardstick({dir_ + "/qvn_limit", std::to_string(frames)});
  }
  double Textbook(const Pose& p, long frames) override {
    return RunYardstick({dir_ + "/qvn_textbook", "qvntut8.map", std::to_string(p.x), std::to_string(p.y),
                         std::to_string(p.angle), std::to_string(frames)});
  }

 private:
  std::string dir_;
};

ReportOptions ReportOf(const BenchOptions& o) { return ReportOptions{o.frames, o.view.floor, o.rounds}; }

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
  std::unique_ptr<Platform> window = MakeWindow({});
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
      if (turn) at.view.pose->angle = int16_t(at.view.pose->angle == Angle360 ? 1 : at.view.pose->angle + 1);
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
  const std::filesystem::path data = ToolDataDirectory(o.data);
  platform.SetDataDirectory(data);
  InstallPlatform(&platform);
  const Pose start = OnDataSet(data, [&] { return StartUpForFrames(o.view.ice); });
  if (!o.view.pose) o.view.pose = start;
  std::unique_ptr<YardstickPrograms> yardsticks;
  if (!o.against.empty()) yardsticks = std::make_unique<YardstickPrograms>(o.against);
  if (o.sweep) {
    PrintSweep(ReportOf(o), yardsticks.get(), platform.VideoMemory());
    return 0;
  }
  if (yardsticks) PrintPoseTable(ReportOf(o), *o.view.pose, yardsticks.get(), platform.VideoMemory());
  else PrintStages(ReportOf(o), *o.view.pose, platform.VideoMemory());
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
