// One frame's work, part by part and whole, on the default level at three
// depths of view, from near walls to the long view across the map.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "control/keyboard.h"
#include "platform/headless.h"
#include "platform/quiet.h"
#include "platform/screenshot.h"
#include "raycast/viewcast.h"
#include "render/floor.h"
#include "render/walls.h"
#include "shell/driver.h"
#include "shell/engine_setup.h"
#include "tables/angles.h"
#include "tables/tables.h"
#include "tools/formats/level_text.h"
#include "tools/frames/frame_timing.h"
#include "world/door_table.h"
#include "world/framebuffer.h"
#include "world/level.h"
#include "world/pictures.h"

#ifdef QVN_HAVE_WINDOW
#include "control/player.h"
#include "platform/overlay.h"
#include "platform/overlay_view.h"
#include "platform/window/picture_scaler.h"
#include "platform/window/presentation.h"
#include "shell/overlay_source.h"
#endif

namespace {

using namespace qvn;

// The default level, as the build's data set has it.
LevelMapRecord BenchLevel() {
  std::ifstream in(QVN_DEFAULT_LEVEL_TEXT, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return tool::CompileLevelText(text.str(), QVN_DEFAULT_LEVEL_TEXT).level;
}

struct Engine {
  QuietPlatform platform;
  std::unique_ptr<EngineMemory> memory = std::make_unique<EngineMemory>();

  Engine() {
    InstallPlatform(&platform);
    for (int slot = 1; slot <= TextureSlotCount; ++slot)
      for (int i = 0; i < TextureBytes; ++i) memory->textures[slot][i] = uint8_t(slot * 16 + i % 16);
    PrepareEngine(BenchLevel(), *memory);
  }
};

Engine& TheEngine() {
  static Engine engine;
  return engine;
}

struct Pose {
  int16_t x, y, angle;
};
// Three depths of view on the default level: the start pose (mean ray 178),
// a view along a hall (1102) and the long view across the map (2797).
constexpr Pose Poses[] = {{416, 352, 976}, {5280, 6048, 1139}, {5856, 6304, 756}};

void DepthCounter(benchmark::State& state, const Pose& p) {
  state.counters["ray"] = tool::MeanRayLength(tool::Pose{p.x, p.y, p.angle});
}

void BM_CastView(benchmark::State& state) {
  TheEngine();
  const Pose p = Poses[state.range(0)];
  for (auto _ : state) {
    CastView(p.x, p.y, p.angle);
    benchmark::DoNotOptimize(ColumnHits);
  }
  DepthCounter(state, p);
}

void BM_DrawFloorCeiling(benchmark::State& state) {
  TheEngine();
  const Pose p = Poses[state.range(0)];
  CastView(p.x, p.y, p.angle);
  for (auto _ : state) {
    DrawFloorCeiling(p.x, p.y, p.angle);
    benchmark::DoNotOptimize(FrameBuffer);
  }
  DepthCounter(state, p);
}

void BM_FillFloorCeilingFlat(benchmark::State& state) {
  TheEngine();
  for (auto _ : state) {
    FillFloorCeilingFlat();
    benchmark::DoNotOptimize(FrameBuffer);
  }
}

void BM_DrawWalls(benchmark::State& state) {
  TheEngine();
  const Pose p = Poses[state.range(0)];
  CastView(p.x, p.y, p.angle);
  for (auto _ : state) {
    DrawWalls();
    benchmark::DoNotOptimize(FrameBuffer);
  }
  DepthCounter(state, p);
}

void BM_CopyBuffer(benchmark::State& state) {
  Engine& engine = TheEngine();
  for (auto _ : state) {
    CopyBuffer(FrameBuffer, engine.platform.VideoMemory());
    benchmark::DoNotOptimize(engine.platform.VideoMemory());
  }
}

// CastView, the floor and ceiling, the walls and the copy to video memory.
void BM_WholeFrame(benchmark::State& state) {
  Engine& engine = TheEngine();
  const Pose p = Poses[state.range(0)];
  for (auto _ : state) {
    CastView(p.x, p.y, p.angle);
    DrawFloorCeiling(p.x, p.y, p.angle);
    DrawWalls();
    CopyBuffer(FrameBuffer, engine.platform.VideoMemory());
    benchmark::DoNotOptimize(engine.platform.VideoMemory());
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  DepthCounter(state, p);
}

// What F12 costs: the frame drawn at the pose, as the PNG file of a screenshot.
void BM_ScreenPng(benchmark::State& state) {
  Engine& engine = TheEngine();
  const Pose p = Poses[state.range(0)];
  DrawFrame(p.x, p.y, p.angle, true);
  size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<uint8_t> png = ScreenPng(FrameBuffer, engine.platform.DacTable());
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  DepthCounter(state, p);
}

#ifdef QVN_HAVE_WINDOW
// What the window's overlay adds to a presentation while it shows: the
// engine's state described, and the map and the line drawn over a 960 x 720
// picture (the default window).
// The player at the pose and its view cast, as at a presentation.
const Pose& StandAt(int pose) {
  TheEngine();
  const Pose& p = Poses[pose];
  PlayerX = static_cast<uint16_t>(p.x);
  PlayerY = static_cast<uint16_t>(p.y);
  PlayerAngle = p.angle;
  CastView(p.x, p.y, p.angle);
  return p;
}

void BM_DescribeFrameForOverlay(benchmark::State& state) {
  const Pose& p = StandAt(static_cast<int>(state.range(0)));
  OverlayView view;
  for (auto _ : state) {
    DescribeFrameForOverlay(view);
    benchmark::DoNotOptimize(view);
  }
  DepthCounter(state, p);
}

void BM_DrawOverlay(benchmark::State& state) {
  const Pose& p = StandAt(static_cast<int>(state.range(0)));
  OverlayView view;
  DescribeFrameForOverlay(view);
  std::vector<uint32_t> pixels(960 * 720);
  const PixelPicture picture{reinterpret_cast<uint8_t*>(pixels.data()), 960 * 4, 960, 720};
  const OverlayLayout layout = LayOutOverlay(960, 720);
  const std::string line = OverlayLineText(&view, 70.0, {});
  for (auto _ : state) {
    DrawOverlayMap(picture, layout, view, OverlayInkColors.data());
    DrawOverlayLine(picture, layout, line, OverlayInkColors.data());
    benchmark::DoNotOptimize(pixels.data());
  }
  DepthCounter(state, p);
}

// The window's picture, 960 x 720 from the 320 x 200 screen: all of it, and
// only what changed when every frame shows a new view (two views of the pose
// a unit of turn apart, in turn).
std::vector<uint8_t> ScreenAt(const Pose& p) {
  TheEngine();
  DrawFrame(p.x, p.y, p.angle, true);
  return std::vector<uint8_t>(FrameBuffer, FrameBuffer + PageSize);
}

void BM_PictureWhole(benchmark::State& state) {
  const std::vector<uint8_t> screen = ScreenAt(Poses[0]);
  std::vector<uint32_t> colors(256), pixels(960 * 720);
  for (int i = 0; i < 256; ++i) colors[i] = 0xFF000000u | uint32_t(i * 0x010203);
  PictureScaler scaler;
  scaler.SetLayout(LayoutPicture(960, 720));
  for (auto _ : state) {
    scaler.Draw(screen.data(), colors.data(), reinterpret_cast<uint8_t*>(pixels.data()), 960 * 4);
    benchmark::DoNotOptimize(pixels.data());
  }
}

void BM_PictureNewView(benchmark::State& state) {
  const Pose& p = Poses[state.range(0)];
  const std::vector<uint8_t> screens[2] = {ScreenAt(p), ScreenAt(Pose{p.x, p.y, int16_t(p.angle + 1)})};
  std::vector<uint32_t> colors(256), pixels(960 * 720);
  for (int i = 0; i < 256; ++i) colors[i] = 0xFF000000u | uint32_t(i * 0x010203);
  PictureScaler scaler;
  scaler.SetLayout(LayoutPicture(960, 720));
  int k = 0;
  for (auto _ : state) {
    scaler.DrawChanges(screens[k].data(), colors.data(), reinterpret_cast<uint8_t*>(pixels.data()), 960 * 4);
    k ^= 1;
    benchmark::DoNotOptimize(pixels.data());
  }
}

BENCHMARK(BM_PictureWhole);
BENCHMARK(BM_PictureNewView)->DenseRange(0, 2);
BENCHMARK(BM_DescribeFrameForOverlay)->DenseRange(0, 2);
BENCHMARK(BM_DrawOverlay)->DenseRange(0, 2);
#endif

BENCHMARK(BM_CastView)->DenseRange(0, 2);
BENCHMARK(BM_DrawFloorCeiling)->DenseRange(0, 2);
BENCHMARK(BM_FillFloorCeilingFlat);
BENCHMARK(BM_DrawWalls)->DenseRange(0, 2);
BENCHMARK(BM_CopyBuffer);
BENCHMARK(BM_WholeFrame)->DenseRange(0, 2);
BENCHMARK(BM_ScreenPng)->DenseRange(0, 2);

}  // namespace
