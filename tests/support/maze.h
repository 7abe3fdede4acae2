// An engine ready to trace and draw without any files: tables built, the
// closed test level in LevelMap, an empty door table, the test textures in
// memory and a page holding the test background.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "shell/engine_setup.h"
#include "tests/support/test_data.h"
#include "world/level.h"

namespace qvn::test {

// The closed level with a small furnished room around the start cell (7, 6):
// a wall of code 2 along row 3 with a door at (7, 3), pillars of codes 3 and
// 4, and a block of code 7.
LevelMapRecord ShowcaseLevel();

class Maze {
 public:
  explicit Maze(const LevelMapRecord& level = ClosedLevel());
  ~Maze();
  Maze(const Maze&) = delete;
  Maze& operator=(const Maze&) = delete;

  // Grid cell, 1-based.
  void Set(int x, int y, uint8_t code) { Grid(x, y) = code; }
  uint8_t At(int x, int y) const { return Grid(x, y); }
  // Appends a moving door record for the cell.
  void AddDoor(int x, int y, uint8_t slide);

  uint8_t Pixel(int sx, int sy) const { return page[sy * 320 + sx]; }

  std::unique_ptr<CapturePlatform> platform;
  std::unique_ptr<EngineMemory> memory = std::make_unique<EngineMemory>();
  std::array<uint8_t, PageSize>& page = memory->page;
  std::array<std::array<uint8_t, TextureBytes>, TextureSlotCount + 1>& textures = memory->textures;
};

}  // namespace qvn::test
