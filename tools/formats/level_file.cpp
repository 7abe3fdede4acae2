/*
 * Reads a level file whole, checks its size and copies its first bytes into a level record, which
 * is returned only once each grid cell's code is known to be in range.
 */
#include "tools/formats/level_file.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "text/escaped.h"
#include "tools/formats/file_bytes.h"

namespace qvn::tool {

LevelMapRecord ReadLevelFile(const std::string& file) {
  const std::vector<uint8_t> bytes = ReadFileBytes(file);
  if (bytes.size() < static_cast<size_t>(LevelFileSize))
    throw std::runtime_error(EscapedPath(file) + ": " + std::to_string(bytes.size()) + " bytes; a level file has " +
                             std::to_string(LevelFileSize));
  if (bytes.size() > static_cast<size_t>(LevelFileSize))
    std::fprintf(stderr, "qvntool: %s: warning: the %zu bytes after the first %d are not part of the level\n",
                 EscapedPath(file).c_str(), bytes.size() - LevelFileSize, LevelFileSize);
  LevelMapRecord level;
  // The file's bytes are the record's own layout, so the size check above must come first: a
  // shorter file would be read past its end.
  std::memcpy(&level, bytes.data(), sizeof level);
  // Rows are the outer loop, though Cells takes the column first.
  for (int y = 1; y <= GridSize; ++y)
    for (int x = 1; x <= GridSize; ++x)
      if (const uint8_t code = level.Cells[x - 1][y - 1]; code > MaxCellCode)
        throw std::runtime_error(EscapedPath(file) + ": cell (" + std::to_string(x) + ", " + std::to_string(y) +
                                 ") holds code " + std::to_string(code) + "; cell codes go from 0 to 8");
  return level;
}

}  // namespace qvn::tool
