// The program in a real window on a virtual X display: what appears on the
// screen, what the keyboard delivers, and how a run ends. Needs Xvfb, xdotool,
// xwininfo and ImageMagick's import; skipped with a note when they are missing.
#include <poll.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef QVN_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

#include "platform/overlay.h"
#include "tests/support/await.h"
#include "tests/support/child_process.h"
#include "tests/support/maze.h"
#include "tests/support/play_run.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_data.h"
#include "tests/support/text_pattern.h"
#include "tests/support/window_test.h"
#include "tests/support/x_server.h"
#include "tools/formats/key_script_file.h"
#include "tools/pictures/png_image.h"

namespace qvn::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// `argv` started in `dir` with stdin on /dev/null and its output in files,
// on `display`, or with no display at all.
std::unique_ptr<ChildProcess> Launch(const std::vector<std::string>& argv,
                                     const std::filesystem::path& dir, const XServer* display,
                                     const std::filesystem::path& out,
                                     const std::filesystem::path& err,
                                     const std::vector<std::pair<std::string, std::string>>& env = {}) {
  const ChildSetup setup{argv, dir, env, {}, "", out, err};
  return std::make_unique<ChildProcess>(display ? display->OnThisDisplay(setup) : WithoutDisplay(setup));
}

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // 8 bits per channel, row by row
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Binary PPM with 8- or 16-bit samples, as ImageMagick writes it.
std::optional<Image> ParsePpm(const std::string& data) {
  std::istringstream in(data);
  std::string magic;
  int maxval = 0;
  Image image;
  if (!(in >> magic >> image.width >> image.height >> maxval) || magic != "P6" || maxval <= 0 ||
      maxval > 65535)
    return std::nullopt;
  in.get();
  const size_t samples = static_cast<size_t>(image.width) * image.height * 3;
  const size_t bytes = maxval > 255 ? 2 : 1;
  const size_t start = static_cast<size_t>(in.tellg());
  if (data.size() < start + samples * bytes) return std::nullopt;
  image.rgb.resize(samples);
  for (size_t i = 0; i < samples; ++i) {
    unsigned v = static_cast<uint8_t>(data[start + i * bytes]);
    if (bytes == 2) v = v << 8 | static_cast<uint8_t>(data[start + i * 2 + 1]);
    image.rgb[i] = static_cast<uint8_t>((v * 255 + maxval / 2) / maxval);
  }
  return image;
}

// Where the 320 x 200 screen should appear in a window (the 4:3 picture),
// or a part of the window.
struct Placement {
  int x, y, width, height;
  bool Contains(int px, int py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
};

struct Comparison {
  int mismatches = 0;
  std::string first;  // the first mismatch, for the failure message
};

// Every screen pixel, looked up at its centre in the screenshot, against its
// colour register; the centres are clear of the smoothing between pixels.
// Where the picture is a whole multiple of the screen's width, every window
// column of a pixel must show it unblended: the enlargement is sharp.
// Outside the picture the window must be black. Window pixels inside any of
// `skipped` are not compared.
Comparison Compare(const Image& shot, const Bytes& frame, const Bytes& dac, Placement at,
                   int tolerance, const std::vector<Placement>& skipped = {}) {
  Comparison c;
  auto mismatch = [&](int sx, int sy, const uint8_t* got, const int want[3]) {
    for (const Placement& s : skipped)
      if (s.Contains(sx, sy)) return;
    for (int ch = 0; ch < 3; ++ch)
      if (std::abs(got[ch] - want[ch]) > tolerance) {
        if (c.mismatches++ == 0) {
          std::ostringstream s;
          s << "at window (" << sx << "," << sy << "): got " << int(got[0]) << "," << int(got[1])
            << "," << int(got[2]) << " wanted " << want[0] << "," << want[1] << "," << want[2];
          c.first = s.str();
        }
        return;
      }
  };
  const int whole = at.width % ScreenWidth == 0 ? at.width / ScreenWidth : 0;
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x) {
      const int sy = at.y + static_cast<int>((y + 0.5) * at.height / ScreenHeight);
      const uint8_t index = frame[y * ScreenWidth + x];
      const int want[3] = {WidenDacLevel(dac[index * 3]), WidenDacLevel(dac[index * 3 + 1]),
                           WidenDacLevel(dac[index * 3 + 2])};
      if (whole) {
        for (int sx = at.x + x * whole; sx < at.x + (x + 1) * whole; ++sx)
          mismatch(sx, sy, shot.At(sx, sy), want);
      } else {
        const int sx = at.x + static_cast<int>((x + 0.5) * at.width / ScreenWidth);
        mismatch(sx, sy, shot.At(sx, sy), want);
      }
    }
  const int black[3] = {0, 0, 0};
  for (int sy = 0; sy < shot.height; sy += 7)
    for (int sx = 0; sx < shot.width; sx += 7)
      if (sx < at.x || sx >= at.x + at.width || sy < at.y || sy >= at.y + at.height)
        mismatch(sx, sy, shot.At(sx, sy), black);
  return c;
}

// The screenshots need ImageMagick's import.
class WindowRun : public WindowTest {
 protected:
  WindowRun() : WindowTest({"import"}) {}

  // A tool's standard output, run against the virtual display.
  std::string Tool(const std::string& command) { return display_->Run(command); }

  std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv,
                                      const std::vector<std::pair<std::string, std::string>>& env = {}) {
    return Launch(argv, data_.path(), &*display_, data_ / "out.txt", data_ / "err.txt", env);
  }

  // The program's window once it is on the screen; empty after 30 s without one.
  std::string FindWindow() { return display_->FindWindow("qvntut8"); }

  std::pair<int, int> WindowSize(const std::string& id) {
    const std::string info = Tool("xwininfo -id " + id);
    const std::vector<std::string> w = test::FirstMatch(info, "Width: (\\d+)");
    const std::vector<std::string> h = test::FirstMatch(info, "Height: (\\d+)");
    if (w.empty() || h.empty()) return {0, 0};
    return {std::stoi(w[1]), std::stoi(h[1])};
  }

  // The file frame `frame` (from 1) is dumped to.
  static std::filesystem::path DumpFile(const std::filesystem::path& dir, int frame) {
    char name[16];
    std::snprintf(name, sizeof name, "%06d.raw", frame);
    return dir / name;
  }

  // The number of frames dumped into `dir` so far (frames are written in order).
  static int DumpedFrames(const std::filesystem::path& dir) {
    int n = 0;
    while (std::filesystem::exists(DumpFile(dir, n + 1))) ++n;
    return n;
  }

  // Waits up to 30 s until `frames` frames have been dumped; whether they were.
  static bool AwaitDumpedFrames(const std::filesystem::path& dir, int frames) {
    return AwaitTrue([&] { return std::filesystem::exists(DumpFile(dir, frames)); }, 30s);
  }

  // Screenshots until one shows `frame` at `at`, for up to 30 s; the last
  // comparison. Window pixels inside `skipped` are not compared, and the
  // screenshot must also pass `also` (which says why not) when one is given.
  Comparison AwaitPicture(const std::string& id, const Bytes& frame, const Bytes& dac, Placement at,
                          int windowWidth, int windowHeight, const std::vector<Placement>& skipped = {},
                          const std::function<std::string(const Image&)>& also = {}) {
    Comparison last{1, "no screenshot of the window size"};
    const auto end = Clock::now() + 30s;
    while (Clock::now() < end) {
      std::optional<Image> shot = ParsePpm(Tool("import -window " + id + " ppm:-"));
      if (shot && shot->width == windowWidth && shot->height == windowHeight) {
        last = Compare(*shot, frame, dac, at, ColourTolerance, skipped);
        if (last.mismatches == 0 && also) {
          const std::string why = also(*shot);
          if (!why.empty()) last = Comparison{1, why};
        }
        if (last.mismatches == 0) break;
      }
      std::this_thread::sleep_for(100ms);
    }
    return last;
  }

  std::string Output() { return ReadText(data_ / "out.txt"); }
  std::string Errors() { return ReadText(data_ / "err.txt"); }

  // Smoothing leaves the centres of screen pixels exact but for rounding.
  static constexpr int ColourTolerance = 1;

};

TEST_F(WindowRun, ShowsTheFrameAt4By3ThroughTheColourRegistersAndLetterboxesWhenResized) {
  const std::filesystem::path dump = data_ / "dump";
  auto program = Start({QVNTOOL_PATH, "play", "--dump", dump.string()});
  const std::string id = FindWindow();
  ASSERT_FALSE(id.empty()) << "no window appeared\n" << Errors();
  EXPECT_EQ(WindowSize(id), std::make_pair(960, 720));

  // Nothing moves while no key is down, so every frame is the first one.
  auto size = [](const std::filesystem::path& file) {
    std::error_code ec;
    const auto n = std::filesystem::file_size(file, ec);
    return ec ? 0 : n;
  };
  AwaitTrue([&] { return size(dump / "palette.dac") == 768; }, 30s, 20ms);
  const Bytes dac = ReadBytes(dump / "palette.dac");
  const Bytes frame = ReadBytes(dump / "000001.raw");
  ASSERT_EQ(dac.size(), 768u);
  ASSERT_EQ(frame.size(), static_cast<size_t>(VideoMemorySize));

  Comparison whole = AwaitPicture(id, frame, dac, {0, 0, 960, 720}, 960, 720);
  EXPECT_EQ(whole.mismatches, 0) << whole.first;

  // Taller than 4:3: bars above and below, the picture 800 x 600 in between.
  Tool("xdotool windowmove " + id + " 0 0 windowsize " + id + " 800 800");
  Comparison boxed = AwaitPicture(id, frame, dac, {0, 100, 800, 600}, 800, 800);
  EXPECT_EQ(boxed.mismatches, 0) << boxed.first;
  // Wider: bars left and right.
  Tool("xdotool windowmove " + id + " 0 0 windowsize " + id + " 1200 600");
  Comparison pillared = AwaitPicture(id, frame, dac, {200, 0, 800, 600}, 1200, 600);
  EXPECT_EQ(pillared.mismatches, 0) << pillared.first;

  Tool("xdotool windowfocus --sync " + id + " key Escape");
  EXPECT_EQ(program->Finish(30s), 0) << Errors();
  const int frames = ReadStatistics(Output()).frames;
  ASSERT_GT(frames, 0) << Output();
  EXPECT_EQ(ReadBytes(DumpFile(dump, frames)), frame) << "the picture compared was not the one on screen";
}

// On the same machine the picture goes through memory shared with the X
// server; a server without that extension gets SDL's surface. Both show
// the frame.
TEST_F(WindowRun, ThePictureGoesThroughSharedMemoryWhereTheServerHasItAndLooksTheSameWithout) {
  for (const bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "shared memory" : "a server without shared memory");
    if (!shared) {
      display_.emplace(std::vector<std::string>{"-extension", "MIT-SHM"});
      ASSERT_FALSE(display_->name().empty()) << "Xvfb did not start without MIT-SHM";
    }
    auto bench = Start({QVNTOOL_PATH, "bench", "--frames", "3"});
    ASSERT_EQ(bench->Finish(60s), 0) << Errors();
    const std::string way = shared ? "a picture in memory shared with the X server" : "the window's surface";
    EXPECT_NE(Output().find("SDL video driver x11, " + way + ", unpaced\n"), std::string::npos) << Output();

    const std::filesystem::path dump = data_ / (shared ? "dump-shared" : "dump-surface");
    auto program = Start({QVNTOOL_PATH, "play", "--dump", dump.string()});
    const std::string id = FindWindow();
    ASSERT_FALSE(id.empty()) << "no window appeared\n" << Errors();
    ASSERT_TRUE(AwaitDumpedFrames(dump, 1)) << Errors();
    AwaitTrue([&] { return std::filesystem::exists(dump / "palette.dac"); }, 30s, 20ms);
    const Bytes dac = ReadBytes(dump / "palette.dac");
    const Bytes frame = ReadBytes(dump / "000001.raw");
    ASSERT_EQ(dac.size(), 768u);
    const Comparison shown = AwaitPicture(id, frame, dac, {0, 0, 960, 720}, 960, 720);
    EXPECT_EQ(shown.mismatches, 0) << shown.first;
    Tool("xdotool windowfocus --sync " + id + " key Escape");
    EXPECT_EQ(program->Finish(30s), 0) << Errors();
  }
}

TEST_F(WindowRun, KeysArriveAsScanCodesAndTheRecordingReplaysHeadlessFrameForFrame) {
  const std::filesystem::path dump = data_ / "dump";
  auto program = Start({QVNTOOL_PATH, "play", "--record", (data_ / "keys.txt").string(), "--trace",
                        (data_ / "window-trace.txt").string(), "--dump", dump.string()});
  const std::string id = FindWindow();
  ASSERT_FALSE(id.empty()) << "no window appeared\n" << Errors();
  Tool("xdotool windowfocus --sync " + id);
  // Up held for a few frames of the program's own.
  Tool("xdotool keydown Up");
  ASSERT_TRUE(AwaitDumpedFrames(dump, DumpedFrames(dump) + 3)) << Errors();
  Tool("xdotool keyup Up");
  // Alt+Enter is the window's own (fullscreen); only the Alt reaches the program.
  Tool("xdotool key alt+Return key alt+Return key Escape");
  ASSERT_EQ(program->Finish(30s), 0) << Errors();
  const std::string output = Output();
  EXPECT_NE(output.find("All done... \nCU in my next tutorial"), std::string::npos) << output;
  const int frames = ReadStatistics(output).frames;
  ASSERT_GT(frames, 0) << output;

  const KeyScript keys = LoadKeyScript(data_ / "keys.txt");
  std::vector<KeyEvent> upDown, upUp, esc;
  std::vector<uint8_t> codes;
  for (size_t i = 0; i < keys.events.size(); ++i) {
    const KeyEvent& e = keys.events[i];
    codes.push_back(e.code);
    const bool extended = i > 0 && keys.events[i - 1].code == 0xE0;
    if (extended && e.code == 0x48) upDown.push_back(e);
    if (extended && e.code == 0xC8) upUp.push_back(e);
    if (e.code == 0x01) esc.push_back(e);
  }
  ASSERT_FALSE(upDown.empty()) << FormatKeyScript(keys);
  ASSERT_EQ(upUp.size(), 1u) << FormatKeyScript(keys);
  EXPECT_LT(upDown.front().frame, upUp.front().frame) << "Up was held for no frame";
  for (uint8_t enter : {0x1C, 0x9C})
    EXPECT_EQ(std::count(codes.begin(), codes.end(), enter), 0) << FormatKeyScript(keys);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x38), 2) << FormatKeyScript(keys);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 0xB8), 2) << FormatKeyScript(keys);
  // The Esc arrived with the last frame: that pass was the last.
  ASSERT_EQ(esc.size(), 1u);
  EXPECT_EQ(esc.front().frame, static_cast<uint32_t>(frames));

  auto replay = Launch({QVNTOOL_PATH, "play", "--headless", "--demo", (data_ / "keys.txt").string(),
                       "--trace", (data_ / "headless-trace.txt").string()},
                      data_.path(), nullptr, data_ / "replay-out.txt", data_ / "replay-err.txt");
  ASSERT_EQ(replay->Finish(30s), 0) << ReadText(data_ / "replay-err.txt");
  EXPECT_EQ(ReadStatistics(ReadText(data_ / "replay-out.txt")).frames, frames);
  const std::string windowTrace = ReadText(data_ / "window-trace.txt");
  EXPECT_FALSE(windowTrace.empty());
  EXPECT_TRUE(windowTrace == ReadText(data_ / "headless-trace.txt"))
      << "the headless replay took another course";
}

// Whether every pixel of the outermost ring of `r` shows `argb`; why not, or empty.
std::string RingShows(const Image& shot, Placement r, uint32_t argb) {
  const int want[3] = {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF)};
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) {
      if (y != r.y && y != r.y + r.height - 1 && x != r.x && x != r.x + r.width - 1) continue;
      const uint8_t* got = shot.At(x, y);
      if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2])
        return "the overlay's edge at (" + std::to_string(x) + "," + std::to_string(y) + ") is " +
               std::to_string(got[0]) + "," + std::to_string(got[1]) + "," + std::to_string(got[2]);
    }
  return {};
}

// The overlay's two rectangles in the default window, whose picture fills it.
struct OverlayPlaces {
  Placement map, line;
};
OverlayPlaces DefaultWindowOverlay() {
  const OverlayLayout l = LayOutOverlay(960, 720);
  return {{l.map.x, l.map.y, l.map.w, l.map.h}, {l.line.x, l.line.y, l.line.w, l.line.h}};
}

// Both ways of presenting: the window's surface, and a renderer in step with the display.
TEST_F(WindowRun, OverlayChangesTheScreenOnlyInItsRectanglesAndLeavesTheExactFrameWhenOff) {
  const OverlayPlaces overlay = DefaultWindowOverlay();
  const std::vector<std::vector<std::string>> ways = {{}, {"--fps", "display"}};
  for (size_t way = 0; way < ways.size(); ++way) {
    SCOPED_TRACE(ways[way].empty() ? "the window's surface" : "a renderer");
    const std::filesystem::path dump = data_ / ("dump" + std::to_string(way));
    const std::filesystem::path keys = data_ / ("keys" + std::to_string(way) + ".txt");
    std::vector<std::string> argv = {QVNTOOL_PATH, "play", "--dump", dump.string(), "--record",
                                     keys.string()};
    argv.insert(argv.end(), ways[way].begin(), ways[way].end());
    auto program = Start(argv);
    const std::string id = FindWindow();
    ASSERT_FALSE(id.empty()) << "no window appeared\n" << Errors();
    ASSERT_TRUE(AwaitDumpedFrames(dump, 1)) << Errors();
    const Bytes dac = ReadBytes(dump / "palette.dac");
    const Bytes frame = ReadBytes(dump / "000001.raw");
    ASSERT_EQ(dac.size(), 768u);
    ASSERT_EQ(frame.size(), static_cast<size_t>(VideoMemorySize));
    const Placement picture{0, 0, 960, 720};
    Comparison before = AwaitPicture(id, frame, dac, picture, 960, 720);
    ASSERT_EQ(before.mismatches, 0) << before.first;

    // Tab shows the map, F3 the line: each fills its rectangle to the edge,
    // and the rest of the window is the frame as before.
    Tool("xdotool windowfocus --sync " + id + " key Tab key F3");
    Comparison on = AwaitPicture(id, frame, dac, picture, 960, 720, {overlay.map, overlay.line},
                                 [&](const Image& shot) {
                                   std::string why = RingShows(shot, overlay.map, OverlayInkColors[InkBorder]);
                                   return why.empty() ? RingShows(shot, overlay.line, OverlayInkColors[InkPanel]) : why;
                                 });
    EXPECT_EQ(on.mismatches, 0) << on.first;

    // Off again, nothing of it is left.
    Tool("xdotool key Tab key F3");
    Comparison off = AwaitPicture(id, frame, dac, picture, 960, 720);
    EXPECT_EQ(off.mismatches, 0) << off.first;

    Tool("xdotool key Escape");
    ASSERT_EQ(program->Finish(30s), 0) << Errors();
    const int frames = ReadStatistics(Output()).frames;
    ASSERT_GT(frames, 0) << Output();
    EXPECT_EQ(ReadBytes(DumpFile(dump, frames)), frame) << "the overlay changed a frame";
    // The program saw Esc and nothing of Tab or F3.
    const KeyScript recorded = LoadKeyScript(keys);
    ASSERT_FALSE(recorded.events.empty());
    EXPECT_TRUE(std::all_of(recorded.events.begin(), recorded.events.end(),
                            [](const KeyEvent& e) { return e.code == 0x01 || e.code == 0x81; }))
        << FormatKeyScript(recorded);
  }
}

// Played with the overlay on while a door slides, the run leaves the same
// frames, trace, recording and frame count as its replay without a window.
TEST_F(WindowRun, OverlayChangesNoFrameTraceRecordingOrStatistics) {
  LevelMapRecord level = ShowcaseLevel();
  Cell(level, 7, 5) = CellDoor;  // within reach of the start
  WriteDataSet(data_.path(), level);
  const std::filesystem::path dump = data_ / "dump", replayDump = data_ / "replay-dump";
  auto program = Start({QVNTOOL_PATH, "play", "--record", (data_ / "keys.txt").string(), "--trace",
                        (data_ / "window-trace.txt").string(), "--dump", dump.string()});
  const std::string id = FindWindow();
  ASSERT_FALSE(id.empty()) << "no window appeared\n" << Errors();
  const OverlayPlaces overlay = DefaultWindowOverlay();
  Tool("xdotool windowfocus --sync " + id + " key Tab key F3");
  std::string shown = "no screenshot";
  for (const auto end = Clock::now() + 30s; !shown.empty() && Clock::now() < end;) {
    std::optional<Image> shot = ParsePpm(Tool("import -window " + id + " ppm:-"));
    if (shot && shot->width == 960 && shot->height == 720)
      shown = RingShows(*shot, overlay.map, OverlayInkColors[InkBorder]);
    if (!shown.empty()) std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(shown, "") << "the overlay did not show";
  // The door opens while the player walks toward it and turns.
  Tool("xdotool key space keydown Up");
  ASSERT_TRUE(AwaitDumpedFrames(dump, DumpedFrames(dump) + 20)) << Errors();
  Tool("xdotool keyup Up keydown Left");
  ASSERT_TRUE(AwaitDumpedFrames(dump, DumpedFrames(dump) + 10)) << Errors();
  Tool("xdotool keyup Left key F3");
  ASSERT_TRUE(AwaitDumpedFrames(dump, DumpedFrames(dump) + 5)) << Errors();
  Tool("xdotool key Escape");
  ASSERT_EQ(program->Finish(30s), 0) << Errors();
  const int frames = ReadStatistics(Output()).frames;
  ASSERT_GT(frames, 0) << Output();

  auto replay = Launch({QVNTOOL_PATH, "play", "--headless", "--demo", (data_ / "keys.txt").string(),
                       "--record", (data_ / "replay-keys.txt").string(), "--trace",
                       (data_ / "replay-trace.txt").string(), "--dump", replayDump.string()},
                      data_.path(), nullptr, data_ / "replay-out.txt", data_ / "replay-err.txt");
  ASSERT_EQ(replay->Finish(30s), 0) << ReadText(data_ / "replay-err.txt");
  EXPECT_EQ(ReadStatistics(ReadText(data_ / "replay-out.txt")).frames, frames);

  const KeyScript keys = LoadKeyScript(data_ / "keys.txt");
  const auto overlayKey = [](const KeyEvent& e) {
    return e.code == 0x0F || e.code == 0x8F || e.code == 0x3D || e.code == 0xBD;  // Tab, F3
  };
  EXPECT_TRUE(std::none_of(keys.events.begin(), keys.events.end(), overlayKey)) << FormatKeyScript(keys);
  EXPECT_EQ(ReadText(data_ / "replay-keys.txt"), ReadText(data_ / "keys.txt"));

  const std::string trace = ReadText(data_ / "window-trace.txt");
  EXPECT_TRUE(trace == ReadText(data_ / "replay-trace.txt")) << "the replay took another course";
  bool doorMoved = false;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);)
    doorMoved = doorMoved || ParseTraceRow(line).doorCount > 0;
  EXPECT_TRUE(doorMoved) << "no door moved while the overlay showed";

  ASSERT_EQ(DumpedFrames(dump), frames);
  ASSERT_EQ(DumpedFrames(replayDump), frames);
  for (int n = 1; n <= frames; ++n)
    ASSERT_TRUE(ReadBytes(DumpFile(dump, n)) == ReadBytes(DumpFile(replayDump, n))) << "frame " << n << " differs";
  EXPECT_TRUE(ReadBytes(dump / "palette.dac") == ReadBytes(replayDump / "palette.dac"));
}

// The screenshots in `dir`, by name.
std::vector<std::filesystem::path> Screenshots(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().filename().string().rfind("qvntut8-", 0) == 0) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The frame a screenshot's name gives: qvntut8-000042.png or qvntut8-000042-2.png.
int ScreenshotFrame(const std::filesystem::path& file) { return std::stoi(file.filename().string().substr(8, 6)); }

// The pose frame `frame` was drawn from, as qvntool render takes it: the
// start for the first, then what the pass before it left.
std::string PoseOfFrame(const std::string& trace, int frame) {
  if (frame == 1) return "416,352,976";
  std::istringstream lines(trace);
  std::string line;
  for (int n = 1; n < frame && std::getline(lines, line);) ++n;
  const TraceRow row = ParseTraceRow(line);
  return std::to_string(row.x) + "," + std::to_string(row.y) + "," + std::to_string(row.angle);
}

TEST_F(WindowRun, F12SavesTheFrameOnTheScreenAsRenderDrawsItAndTheLineSaysWhereForAMoment) {
  const std::filesystem::path shots = data_ / "shots", dump = data_ / "dump";
  std::filesystem::create_directory(shots);
  auto program = Start({QVNTOOL_PATH, "play", "--screenshots", shots.string(), "--record", (data_ / "keys.txt").string(),
                        "--trace", (data_ / "trace.txt").string(), "--dump", dump.string()});
  const std::string id = FindWindow();
  ASSERT_FALSE(id.empty()) << "no window appeared\n" << Errors();
  // Turned away from the start, so that the pose is the frame's own.
  Tool("xdotool windowfocus --sync " + id + " keydown Left");
  ASSERT_TRUE(AwaitDumpedFrames(dump, DumpedFrames(dump) + 5)) << Errors();
  Tool("xdotool keyup Left key F12");
  ASSERT_TRUE(AwaitTrue([&] { return Screenshots(shots).size() == 1; }, 30s)) << Errors();
  // The line says where it went, with or without F3, and goes again.
  const OverlayPlaces overlay = DefaultWindowOverlay();
  auto lineShown = [&] {
    std::optional<Image> shot = ParsePpm(Tool("import -window " + id + " ppm:-"));
    return shot && shot->width == 960 && RingShows(*shot, overlay.line, OverlayInkColors[InkPanel]).empty();
  };
  EXPECT_TRUE(AwaitTrue(lineShown, 30s, 50ms)) << "no line said where the picture went";
  EXPECT_TRUE(AwaitTrue([&] { return !lineShown(); }, 30s, 200ms)) << "the line stayed";
  // A second one of the same frame takes a name of its own.
  Tool("xdotool key F12");
  ASSERT_TRUE(AwaitTrue([&] { return Screenshots(shots).size() == 2; }, 30s)) << Errors();
  Tool("xdotool key Escape");
  ASSERT_EQ(program->Finish(30s), 0) << Errors();
  EXPECT_EQ(Errors(), "");

  const std::string trace = ReadText(data_ / "trace.txt");
  for (const std::filesystem::path& file : Screenshots(shots)) {
    SCOPED_TRACE(file.filename().string());
    const int frame = ScreenshotFrame(file);
    ASSERT_GT(frame, 1);
    const std::string pose = PoseOfFrame(trace, frame);
    EXPECT_NE(pose, "416,352,976") << "the player did not turn";
    const ToolRun render = RunTool(QVNTOOL_PATH, {"render", "--at", pose, "-o", "rendered.png"}, data_.path());
    ASSERT_EQ(render.exitCode, 0) << render.err;
    EXPECT_TRUE(ReadBytes(file) == ReadBytes(data_ / "rendered.png")) << "not qvntool render's picture of " << pose;
    // And the frame that was on the screen then.
    const tool::RgbImage picture = tool::ReadPng(file);
    const Bytes presented = ReadBytes(DumpFile(dump, frame)), dac = ReadBytes(dump / "palette.dac");
    ASSERT_EQ(presented.size(), static_cast<size_t>(VideoMemorySize));
    bool same = picture.width == ScreenWidth && picture.height == ScreenHeight;
    for (int i = 0; same && i < VideoMemorySize; ++i)
      for (int c = 0; c < 3; ++c) same = same && picture.rgb[i * 3 + c] == WidenDacLevel(dac[presented[i] * 3 + c]);
    EXPECT_TRUE(same) << "the picture is not frame " << frame << " through the colour registers";
  }
  // The program never heard of F12.
  for (const KeyEvent& e : LoadKeyScript(data_ / "keys.txt").events) EXPECT_NE(e.code & 0x7F, 0x58);
}

TEST_F(WindowRun, ASettingsFileWithFps35AndWasdIsHonoured) {
  const std::filesystem::path config = data_ / "config", dump = data_ / "dump";
  std::filesystem::create_directories(config / "qvntut8/shots");
  std::ofstream(config / "qvntut8/qvntut8.conf") << "# arrows plus WASD, at half the pace\n"
                                                    "fps = 35\n"
                                                    "key.up = KeyW\nkey.left = KeyA\nkey.down = KeyS\nkey.right = KeyD\n"
                                                    "screenshots = shots\n";
  auto program = Start({QVNTOOL_PATH, "play", "--record", (data_ / "keys.txt").string(), "--trace",
                        (data_ / "trace.txt").string(), "--dump", dump.string()},
                       {{"XDG_CONFIG_HOME", config.string()}});
  const std::string id = FindWindow();
  ASSERT_FALSE(id.empty()) << "no window appeared\n" << Errors();
  Tool("xdotool windowfocus --sync " + id + " keydown w");
  // Two seconds of play: the tick counter's 1/18.2 s leaves a shorter run's rate too coarse.
  ASSERT_TRUE(AwaitDumpedFrames(dump, DumpedFrames(dump) + 70)) << Errors();
  Tool("xdotool keyup w key F12");
  ASSERT_TRUE(AwaitTrue([&] { return Screenshots(config / "qvntut8/shots").size() == 1; }, 30s)) << Errors();
  Tool("xdotool key Escape");
  ASSERT_EQ(program->Finish(30s), 0) << Errors();

  const Statistics statistics = ReadStatistics(Output());
  ASSERT_GT(statistics.frames, 0) << Output();
  EXPECT_LE(statistics.rate, 37.0) << "the settings' pace was not kept (70 without them)";
  // W reached the program as Up, and nothing of W itself.
  const KeyScript keys = LoadKeyScript(data_ / "keys.txt");
  int ups = 0;
  for (size_t i = 0; i < keys.events.size(); ++i) {
    EXPECT_NE(keys.events[i].code & 0x7F, 0x11) << FormatKeyScript(keys);
    ups += i > 0 && keys.events[i - 1].code == 0xE0 && keys.events[i].code == 0x48;
  }
  EXPECT_GT(ups, 0) << FormatKeyScript(keys);
  // And the player walked.
  std::istringstream lines(ReadText(data_ / "trace.txt"));
  std::string line, last;
  while (std::getline(lines, line)) last = line;
  ASSERT_FALSE(last.empty());
  EXPECT_LT(ParseTraceRow(last).y, 352u) << last;
}

#ifdef QVN_HAVE_X11
// What a window manager does when the close button is pressed.
bool AskToClose(const std::string& display, const std::string& id) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = std::stoul(id);
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(x, event.xclient.window, False, NoEventMask, &event) != 0;
  XCloseDisplay(x);
  return sent;
}

// Keys held down repeat after `delay` ms, every `interval` ms.
void SetKeyRepeat(const std::string& display, unsigned delay, unsigned interval) {
  if (Display* x = XOpenDisplay(display.c_str())) {
    XkbSetAutoRepeatRate(x, XkbUseCoreKbd, delay, interval);
    XCloseDisplay(x);
  }
}

// Counts the key presses that the server sends to a window, on a connection
// of its own: any number of clients may listen for a window's keys.
class KeyPressWatch {
 public:
  KeyPressWatch(const std::string& display, const std::string& id)
      : x_(XOpenDisplay(display.c_str())) {
    if (!x_) return;
    XSelectInput(x_, std::stoul(id), KeyPressMask);
    XSync(x_, False);
  }
  ~KeyPressWatch() {
    if (x_) XCloseDisplay(x_);
  }
  // Waits up to 30 s until `count` presses have arrived; whether they did.
  bool Await(int count) {
    const auto end = Clock::now() + 30s;
    while (x_ && presses_ < count && Clock::now() < end) {
      while (XPending(x_) > 0) {
        XEvent event;
        XNextEvent(x_, &event);
        if (event.type == KeyPress) ++presses_;
      }
      pollfd fd{ConnectionNumber(x_), POLLIN, 0};
      if (presses_ < count) poll(&fd, 1, 50);
    }
    return presses_ >= count;
  }

 private:
  Display* x_;
  int presses_ = 0;
};

// Takes the keyboard focus away from every window.
void DropFocus(const std::string& display) {
  if (Display* x = XOpenDisplay(display.c_str())) {
    XSetInputFocus(x, None, RevertToNone, CurrentTime);
    XCloseDisplay(x);
  }
}
#endif

TEST_F(WindowRun, ClosingTheWindowEndsPlayWithTheStatistics) {
#ifndef QVN_HAVE_X11
  GTEST_SKIP() << "built without the X11 client library; cannot ask the window to close";
#else
  auto program = Start({QVNTUT8_PATH});
  const std::string id = FindWindow();
  ASSERT_FALSE(id.empty()) << "no window appeared\n" << Errors();
  ASSERT_TRUE(AskToClose(display_->name(), id));
  ASSERT_EQ(program->Finish(30s), 0) << Errors();
  EXPECT_GT(ReadStatistics(Output()).frames, 0) << Output();
  EXPECT_EQ(Errors(), "");
#endif
}

TEST_F(WindowRun, AHeldKeyRepeatsItsPressAndLosingTheFocusReleasesIt) {
#ifndef QVN_HAVE_X11
  GTEST_SKIP() << "built without the X11 client library; cannot move the focus";
#else
  SetKeyRepeat(display_->name(), 100, 40);
  auto program = Start({QVNTOOL_PATH, "play", "--record", (data_ / "keys.txt").string()});
  const std::string id = FindWindow();
  ASSERT_FALSE(id.empty()) << "no window appeared\n" << Errors();
  KeyPressWatch watch(display_->name(), id);
  Tool("xdotool windowfocus --sync " + id + " keydown Left");
  // The press and at least two of the server's repeats.
  ASSERT_TRUE(watch.Await(3)) << "the key did not repeat";
  DropFocus(display_->name());
  Tool("xdotool keyup Left windowfocus --sync " + id + " key Escape");
  ASSERT_EQ(program->Finish(30s), 0) << Errors();
  const KeyScript keys = LoadKeyScript(data_ / "keys.txt");
  std::vector<uint8_t> codes;
  for (const KeyEvent& e : keys.events) codes.push_back(e.code);
  // Esc's release is recorded too when it arrives in the same batch of events
  // as its press, which depends on how fast the loop runs.
  if (!codes.empty() && codes.back() == 0x81) codes.pop_back();
  // Left's press again and again while it is held, then its release from the
  // focus loss alone (the key came up elsewhere), then Esc.
  ASSERT_GE(codes.size(), 2u * 3 + 3) << FormatKeyScript(keys);
  const size_t presses = (codes.size() - 3) / 2;
  std::vector<uint8_t> expected;
  for (size_t i = 0; i < presses; ++i) expected.insert(expected.end(), {0xE0, 0x4B});
  expected.insert(expected.end(), {0xE0, 0xCB, 0x01});
  EXPECT_EQ(codes, expected) << FormatKeyScript(keys);
#endif
}

TEST(WindowWithoutDisplay, SaysSoInOneLineAndExitsNonZero) {
  TempDir data;
  WriteDataSet(data.path());
  for (const char* program : {QVNTUT8_PATH, QVNTOOL_PATH}) {
    SCOPED_TRACE(program);
    std::vector<std::string> argv = {program};
    if (std::string(program) == QVNTOOL_PATH) argv.push_back("play");
    auto run = Launch(argv, data.path(), nullptr, data / "out.txt", data / "err.txt");
    const std::optional<int> code = run->Finish(30s);
    ASSERT_TRUE(code.has_value()) << "did not end by itself";
    EXPECT_EQ(*code, 1);
    const std::string errors = ReadText(data / "err.txt");
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("Cannot open a window"), std::string::npos) << errors;
    EXPECT_NE(errors.find("qvntool play --headless"), std::string::npos) << errors;
    // The text phase ran; the graphics phase never began, so no statistics.
    const std::string output = ReadText(data / "out.txt");
    EXPECT_NE(output.find("Done calculating tables"), std::string::npos) << output;
    EXPECT_EQ(output.find("frames rendered"), std::string::npos) << output;
  }
}

}  // namespace
}  // namespace qvn::test
