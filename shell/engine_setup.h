// The engine made ready to draw and move without running the program: for
// tests, benchmarks, fuzz targets and the tools that draw frames. Both
// forms leave the same state as the program's start-up does before its
// first frame, less the keyboard handler and the video mode.
#pragma once

#include <array>
#include <cstdint>

#include "world/framebuffer.h"
#include "world/level.h"
#include "world/texture_slots.h"

namespace qvn {

// The page and the texture blocks, when the caller keeps them instead of
// the platform's memory service.
struct EngineMemory {
  std::array<uint8_t, PageSize> page{};
  std::array<std::array<uint8_t, TextureBytes>, TextureSlotCount + 1> textures{};  // slot 0 unused
};

// All state reset; the angle constants and the tables built; `level` in
// LevelMap; FrameBuffer and the eight texture slots on `memory`; an empty
// door table, the normal floor, the player at the start facing Angle270.
void PrepareEngine(const LevelMapRecord& level, EngineMemory& memory);

// The same with the level, palette, textures and background read from the
// data files as the program reads them; a missing or short file stops with
// the program's error.
void PrepareEngineFromDataFiles();

}  // namespace qvn
