// The text form of a level: header lines naming the wall pictures, then the
// grid drawn as the player sees it, one character per cell.
//
//   texture 1 brick.vga        entries 1..7, in order, each at most once; an
//   texture 2 stone.vga        entry left out has length 0 (no picture)
//   grid
//   1111111 ... (100 characters: x = 1..100 from left to right)
//   ...         (100 lines: y = 1..100 from top to bottom)
//
// '.' is an empty cell (code 0) and '1'..'8' are the cell codes of those
// numbers, '5' being a door. A line that starts with '#' is a comment,
// anywhere. A line ends with a line feed, or a carriage return and a line
// feed; the last may end with neither. A name keeps
// every character after "texture N " to the end of its line; a byte that
// could not stand there (a control character, a byte above 126 or '\') is
// written as \xHH, and '\' itself as "\\".
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "world/level.h"

namespace qvn::tool {

// A fault in a level text, at a 1-based line and column.
struct LevelTextError : std::runtime_error {
  LevelTextError(const std::string& file, int line, int column, const std::string& message);
  int line, column;
};

struct LevelDiagnostic {
  int line, column;
  std::string message;
};

struct CompiledLevel {
  LevelMapRecord level;
  // Legal but unplayable: an open border, a start cell that is not empty.
  std::vector<LevelDiagnostic> warnings;
};

inline constexpr int StartCellX = 7;
inline constexpr int StartCellY = 6;
inline constexpr int LevelHeaderMaxEntries = 7;

// Throws LevelTextError naming `file` for anything that is not a level text.
CompiledLevel CompileLevelText(const std::string& text, const std::string& file);

// The text that compiles back to `level` (the bytes after each name are not
// kept). Throws std::runtime_error for a cell code above 8.
std::string LevelToText(const LevelMapRecord& level);

// A texture name as a level text writes it: bytes that cannot stand in a
// line as \xHH, a backslash as \\.
std::string EscapeTextureName(std::string_view name);

// The other way: a name written as in a level text back to its bytes, for
// names typed on their own. Throws LevelTextError naming `file` at line 1 and
// the column of the fault for what a level text refuses in a name.
std::string UnescapeTextureName(const std::string& written, const std::string& file);

// The line and column of cell (x, y) in a text of `level`'s header.
int GridLineOf(const LevelMapRecord& level, int y);

// "file:line:col: message" as printed by the tools.
std::string FormatDiagnostic(const std::string& file, int line, int column,
                             const std::string& message);

}  // namespace qvn::tool
