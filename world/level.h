// The level: seven length-prefixed texture names and the 100 x 100 grid, in
// memory exactly as in the file "qvntut8.map".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qvn {

inline constexpr int GridSize = 100;
inline constexpr int CellUnits = 64;  // world units across a cell
inline constexpr int MapUnits = GridSize * CellUnits;  // across the whole grid
inline constexpr int LevelFileSize = 11792;
inline constexpr uint8_t CellEmpty = 0;
inline constexpr uint8_t CellDoor = 5;
inline constexpr uint8_t MaxCellCode = 8;

struct LevelMapRecord {
  uint8_t TextureNames[7][256];      // entry i: length byte, then the name
  uint8_t Cells[GridSize][GridSize];  // [x - 1][y - 1]: x major, y fastest
};
static_assert(sizeof(LevelMapRecord) == LevelFileSize);

extern LevelMapRecord LevelMap;

// Grid(x, y) with 1-based x and y in 1..100.
inline uint8_t& Grid(unsigned x, unsigned y) { return LevelMap.Cells[x - 1][y - 1]; }
// A cell the player can walk into: empty, or a door, which opens. Every
// other code is a wall.
inline bool Passable(uint8_t code) { return code == CellEmpty || code == CellDoor; }

inline bool InGrid(unsigned x, unsigned y) {
  return x >= 1 && x <= GridSize && y >= 1 && y <= GridSize;
}

// TextureNames entry 1..7 of a level (LevelMap unless given) as a string,
// empty when its length is 0.
std::string TextureName(const LevelMapRecord& level, int entry);
inline std::string TextureName(int entry) { return TextureName(LevelMap, entry); }
// Sets entry 1..7 to `name`, of at most 255 bytes, after its length byte.
void SetTextureName(LevelMapRecord& level, int entry, std::string_view name);

// Reads "qvntut8.map" into LevelMap and rejects cell codes above 8.
void LoadLevel();

}  // namespace qvn
