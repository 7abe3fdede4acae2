#include "world/level.h"

#include <cstring>

#include "platform/run_error.h"

namespace qvn {

LevelMapRecord LevelMap;

std::string TextureName(const LevelMapRecord& level, int entry) {
  const uint8_t* text = level.TextureNames[entry - 1];
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

void SetTextureName(LevelMapRecord& level, int entry, std::string_view name) {
  uint8_t* slot = level.TextureNames[entry - 1];
  slot[0] = static_cast<uint8_t>(name.size());
  std::memcpy(slot + 1, name.data(), name.size());
}

void LoadLevel() {
  const std::string name = "qvntut8.map";
  int file = OpenOrStop(name);
  ReadOrStop(file, &LevelMap, sizeof LevelMap, name);
  CloseOrStop(file, name);
  // A code above 8 would name a texture slot that does not exist; the report
  // reads like the file errors', with the exit code as its number.
  for (unsigned x = 1; x <= GridSize; ++x)
    for (unsigned y = 1; y <= GridSize; ++y)
      if (Grid(x, y) > MaxCellCode)
        throw ProgramError(1, "Runtime error 1: " + name + ": cell (" + std::to_string(x) + ", " + std::to_string(y) +
                                  ") holds code " + std::to_string(Grid(x, y)) +
                                  "; cell codes go from 0 to 8");
}

}  // namespace qvn
