// One frame's work, part by part and whole, in the test maze's furnished room
// and on a long view across the open map.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "control/keyboard.h"
#include "platform/headless.h"
#include "platform/quiet.h"
#include "raycast/viewcast.h"
#include "render/floor.h"
#include "render/walls.h"
#include "shell/driver.h"
#include "shell/engine_setup.h"
#include "tables/angles.h"
#include "tables/tables.h"
#include "world/door_table.h"
#include "world/framebuffer.h"
#include "world/level.h"
#include "world/pictures.h"

namespace {

using namespace qvn;

// Tables, a closed 100 x 100 level with a few walls, textures and a page, once.
LevelMapRecord BenchLevel() {
  LevelMapRecord level{};
  auto cell = [&level](int x, int y) -> uint8_t& { return level.Cells[x - 1][y - 1]; };
  for (int i = 1; i <= GridSize; ++i) cell(i, 1) = cell(i, GridSize) = cell(1, i) = cell(GridSize, i) = 1;
  for (int x = 4; x <= 11; ++x) cell(x, 3) = 2;
  cell(7, 3) = CellDoor;
  cell(10, 8) = 3;
  cell(4, 8) = 4;
  for (int x = 20; x <= 90; x += 7)
    for (int y = 20; y <= 90; y += 9) cell(x, y) = uint8_t(1 + (x + y) % 4);
  return level;
}

struct Engine {
  QuietPlatform platform;
  std::unique_ptr<EngineMemory> memory = std::make_unique<EngineMemory>();

  Engine() {
    InstallPlatform(&platform);
    for (int slot = 1; slot <= TextureSlots; ++slot)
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
// 0: the start pose facing the wall with the door; 1: a long view over the map.
constexpr Pose Poses[] = {{416, 352, 976}, {600, 600, 163}};

void BM_CastView(benchmark::State& state) {
  TheEngine();
  const Pose p = Poses[state.range(0)];
  for (auto _ : state) {
    CastView(p.x, p.y, p.angle);
    benchmark::DoNotOptimize(ColumnHits);
  }
}

void BM_DrawFloorCeiling(benchmark::State& state) {
  TheEngine();
  const Pose p = Poses[state.range(0)];
  CastView(p.x, p.y, p.angle);
  for (auto _ : state) {
    DrawFloorCeiling(p.x, p.y, p.angle);
    benchmark::DoNotOptimize(FrameBuffer);
  }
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
}

BENCHMARK(BM_CastView)->Arg(0)->Arg(1);
BENCHMARK(BM_DrawFloorCeiling)->Arg(0)->Arg(1);
BENCHMARK(BM_FillFloorCeilingFlat);
BENCHMARK(BM_DrawWalls)->Arg(0)->Arg(1);
BENCHMARK(BM_WholeFrame)->Arg(0)->Arg(1);

}  // namespace
