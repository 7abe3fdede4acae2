/*
 * Converts levels between their binary record and an editable text: texture lines, a line "grid",
 * then the rows of cells. Compiling splits the text into lines, drops comment lines while keeping
 * the original line numbers, then reads header and grid in one pass, throwing LevelTextError at
 * the first fault with its line and column. Doubtful but usable levels come back with warnings
 * instead. Writing goes the other way, and escapes texture names so that compiling gives the same
 * bytes again.
 */
#include "text/escaped.h"
#include "tools/formats/level_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qvn::tool {

namespace {

constexpr char EmptyCellChar = '.';
constexpr char CommentChar = '#';

// Names a byte for an error message so that it stays printable: 'A' is shown as itself, while 0xE9
// becomes "byte 0xE9".
std::string Describe(unsigned char c) {
  if (c == '\r') return "carriage return";
  if (c == '\t') return "tab";
  if (c >= 32 && c < 127) return std::string("character '") + static_cast<char>(c) + "'";
  char hex[16];
  std::snprintf(hex, sizeof hex, "byte 0x%02X", c);
  return hex;
}

// The lines of `text` without their line ends: a line feed, or a carriage
// return and a line feed as other systems' editors write them. The last line
// may end without either.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t length = end - start;
    // Only a carriage return right before a line feed belongs to the line end. One at the very end
    // of the text stays in the line, to be reported later with its column.
    if (length > 0 && end < text.size() && text[end - 1] == '\r') --length;
    lines.push_back(text.substr(start, length));
    start = end + 1;
  }
  return lines;
}

// A carriage return that ends no line: the one fault of a line end there is.
const char* const LoneCarriageReturn = "a carriage return that is not followed by a line feed; lines end with "
                                       "a line feed, or a carriage return and a line feed";

// The -1 for anything but a hex digit lets the caller test a character and convert it with the
// same function.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses the name starting at column `first` (1-based) of `line`.
std::string UnescapeName(const std::string& line, size_t first, const std::string& file,
                         int lineNumber) {
  std::string name;
  for (size_t i = first - 1; i < line.size(); ++i) {
    int column = static_cast<int>(i) + 1;
    unsigned char c = static_cast<unsigned char>(line[i]);
    // Far likelier a line end of another system than a name's byte.
    if (c == '\r') throw LevelTextError(file, lineNumber, column, LoneCarriageReturn);
    if (c < 32 || c > 126)
      throw LevelTextError(file, lineNumber, column, Describe(c) + " in a texture name; write it as \\xHH");
    if (c != '\\') {
      name += static_cast<char>(c);
      continue;
    }
    if (i + 1 < line.size() && line[i + 1] == '\\') {
      name += '\\';
      ++i;
    } else if (i + 3 < line.size() && line[i + 1] == 'x' && HexValue(line[i + 2]) >= 0 &&
               HexValue(line[i + 3]) >= 0) {
      // For example \xE9 gives 14 * 16 + 9 = 233. The three characters after the backslash are
      // skipped here and the backslash itself by the loop.
      name += static_cast<char>(HexValue(line[i + 2]) * 16 + HexValue(line[i + 3]));
      i += 3;
    } else {
      throw LevelTextError(file, lineNumber, column,
                           "'\\' in a texture name starts \\\\ or \\xHH (two hex digits)");
    }
  }
  return name;
}

bool IsBorder(int x, int y) { return x == 1 || y == 1 || x == GridSize || y == GridSize; }

// Counts the header lines LevelToText writes for this level. The first byte of a name slot is the
// name's length, so 0 means an entry without a line.
int HeaderLines(const LevelMapRecord& level) {
  int lines = 1;  // "grid"
  for (int entry = 0; entry < LevelHeaderMaxEntries; ++entry)
    if (level.TextureNames[entry][0] != 0) ++lines;
  return lines;
}

}  // namespace

LevelTextError::LevelTextError(const std::string& file, int line, int column,
                               const std::string& message)
    : std::runtime_error(FormatDiagnostic(file, line, column, message)), line(line), column(column) {}

std::string FormatDiagnostic(const std::string& file, int line, int column,
                             const std::string& message) {
  return EscapedPath(file) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

// The inverse of UnescapeName. The backslash has to be escaped too, or a name that really contains
// "\x41" would read back as "A".
std::string EscapeTextureName(std::string_view name) {
  std::string out;
  for (unsigned char c : name) {
    if (c == '\\') out += "\\\\";
    else if (c >= 32 && c < 127) out += static_cast<char>(c);
    else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string UnescapeTextureName(const std::string& written, const std::string& file) {
  std::string name = UnescapeName(written, 1, file, 1);
  if (name.size() > 255)
    throw LevelTextError(file, 1, 1, "texture name of " + std::to_string(name.size()) + " bytes; at most 255 fit");
  return name;
}

int GridLineOf(const LevelMapRecord& level, int y) { return HeaderLines(level) + y; }

CompiledLevel CompileLevelText(const std::string& text, const std::string& file) {
  CompiledLevel result;
  // Entries the text doesn't name keep length 0, which is how LevelToText knows to leave them out.
  std::memset(&result.level, 0, sizeof result.level);
  const std::vector<std::string> all = SplitLines(text);
  if (text.empty()) throw LevelTextError(file, 1, 1, "empty file; a level starts with its header");
  // Comments take whole lines; they are dropped here and the line numbers kept.
  std::vector<std::string> lines;
  std::vector<int> numbers;
  for (size_t i = 0; i < all.size(); ++i) {
    // Only a '#' in the first column makes a comment, so a texture name may contain one. Blank
    // lines are kept and will be refused as header lines or as rows.
    if (!all[i].empty() && all[i][0] == CommentChar) continue;
    lines.push_back(all[i]);
    numbers.push_back(static_cast<int>(i) + 1);
  }
  auto numberOf = [&](size_t n) { return n < numbers.size() ? numbers[n] : static_cast<int>(all.size()) + 1; };

  // Header: texture lines in growing entry order, then "grid".
  size_t n = 0;
  int lastEntry = 0;
  for (;; ++n) {
    int lineNumber = numberOf(n);
    if (n >= lines.size())
      throw LevelTextError(file, lineNumber, 1, "end of file in the header; the grid starts after a line 'grid'");
    const std::string& line = lines[n];
    if (line == "grid") break;
    if (line.rfind("texture ", 0) != 0) {
      if (const size_t cr = line.find('\r'); cr != std::string::npos)
        throw LevelTextError(file, lineNumber, static_cast<int>(cr) + 1, LoneCarriageReturn);
      throw LevelTextError(file, lineNumber, 1, "expected 'texture N NAME' or 'grid'");
    }
    // "texture N NAME": N one digit, one space, then the name to the end of the line.
    if (line.size() < 10 || line[8] < '1' || line[8] > '7' || line[9] != ' ')
      throw LevelTextError(file, lineNumber, 9, "expected an entry number 1 to 7, a space and a name");
    // The checks above fix the columns: "texture " fills 1 to 8, the digit is column 9, a space
    // column 10, and the name starts at column 11.
    int entry = line[8] - '0';
    if (entry <= lastEntry)
      throw LevelTextError(file, lineNumber, 9,
                           "texture " + std::to_string(entry) + " after texture " +
                               std::to_string(lastEntry) + "; entries go in growing order, each once");
    lastEntry = entry;
    std::string name = UnescapeName(line, 11, file, lineNumber);
    if (name.empty()) throw LevelTextError(file, lineNumber, 11, "empty texture name; leave the line out instead");
    if (name.back() == ' ')
      result.warnings.push_back({lineNumber, static_cast<int>(line.size()),
                                 "warning: the texture name ends in a space, which is part of the file name"});
    if (name.size() > 255)
      throw LevelTextError(file, lineNumber, 11,
                           "texture name of " + std::to_string(name.size()) + " bytes; at most 255 fit");
    // The length must be known to be 1 to 255 by now, since the slot stores it in one byte and 0
    // would mean no entry.
    SetTextureName(result.level, entry, name);
  }

  // Grid: exactly 100 lines of exactly 100 cells.
  size_t firstRow = n + 1;
  for (int y = 1; y <= GridSize; ++y) {
    size_t index = firstRow + static_cast<size_t>(y) - 1;
    int lineNumber = numberOf(index);
    if (index >= lines.size())
      throw LevelTextError(file, lineNumber, 1,
                           "the grid has " + std::to_string(y - 1) + " rows; it needs 100");
    const std::string& row = lines[index];
    // Stops at the grid's width so that a row too long can't write outside Cells. A bad character
    // within that width is reported before the row's length is.
    for (size_t i = 0; i < row.size() && i < static_cast<size_t>(GridSize); ++i) {
      unsigned char c = static_cast<unsigned char>(row[i]);
      int column = static_cast<int>(i) + 1;
      uint8_t code;
      if (c == EmptyCellChar) code = CellEmpty;
      else if (c >= '1' && c <= '8') code = static_cast<uint8_t>(c - '0');
      else if (c == '\r')
        throw LevelTextError(file, lineNumber, column, LoneCarriageReturn);
      else if (c == '0' || c == '9')
        throw LevelTextError(file, lineNumber, column,
                             c == '9' ? "cell code 9 is above 8; codes go from 1 to 8"
                                      : "cell code 0 is written '.'");
      else
        throw LevelTextError(file, lineNumber, column,
                             "unknown " + Describe(c) + "; cells are '.' or '1' to '8'");
      result.level.Cells[column - 1][y - 1] = code;
    }
    // The column reported is the first missing or surplus cell: 99 for a row of 98 cells, 101 for
    // one of 103.
    if (row.size() != static_cast<size_t>(GridSize)) {
      if (row.size() > static_cast<size_t>(GridSize) && row[GridSize] == '\r')
        throw LevelTextError(file, lineNumber, GridSize + 1, LoneCarriageReturn);
      throw LevelTextError(file, lineNumber,
                           static_cast<int>(std::min(row.size(), static_cast<size_t>(GridSize))) + 1,
                           "row of " + std::to_string(row.size()) + " cells; rows have 100");
    }
  }
  // Whatever is left after the last row is an error, even a blank line; comment lines are already
  // gone.
  size_t end = firstRow + GridSize;
  if (end < lines.size())
    throw LevelTextError(file, numberOf(end), 1, "more than 100 grid rows");

  // Warnings: the program walks off an open border and starts inside the start cell.
  int openCells = 0;
  // Keeps the position of the first open border cell in reading order. The increment comes last in
  // the condition, so it counts open border cells only, and the one warning can give both place
  // and total.
  LevelDiagnostic firstOpen{};
  for (int y = 1; y <= GridSize; ++y)
    for (int x = 1; x <= GridSize; ++x)
      if (IsBorder(x, y) && result.level.Cells[x - 1][y - 1] == CellEmpty && openCells++ == 0)
        firstOpen = {numberOf(firstRow + static_cast<size_t>(y) - 1), x, ""};
  if (openCells > 0) {
    firstOpen.message = "warning: the border is open (" + std::to_string(openCells) +
                        " empty border cell" + (openCells == 1 ? "" : "s") +
                        "); the player can walk off the grid";
    result.warnings.push_back(firstOpen);
  }
  if (result.level.Cells[StartCellX - 1][StartCellY - 1] != CellEmpty)
    result.warnings.push_back({numberOf(firstRow + StartCellY - 1), StartCellX,
                               "warning: the start cell (7, 6) is not empty; the player starts inside it"});
  return result;
}

// Writes what CompileLevelText reads, with entries in growing order and '.' for an empty cell. A
// code above the highest throws, as the text has no character for it, and no partial text is
// returned.
std::string LevelToText(const LevelMapRecord& level) {
  std::string text;
  for (int entry = 1; entry <= LevelHeaderMaxEntries; ++entry) {
    const uint8_t* slot = level.TextureNames[entry - 1];
    if (slot[0] == 0) continue;
    // The name's length comes from the slot's first byte, not from a terminator, so a zero byte
    // inside a name is kept and written as \x00.
    text += "texture " + std::to_string(entry) + " " + EscapeTextureName(std::string_view(reinterpret_cast<const char*>(slot + 1), slot[0])) + "\n";
  }
  text += "grid\n";
  for (int y = 1; y <= GridSize; ++y) {
    for (int x = 1; x <= GridSize; ++x) {
      uint8_t code = level.Cells[x - 1][y - 1];
      if (code > MaxCellCode)
        throw std::runtime_error("cell (" + std::to_string(x) + ", " + std::to_string(y) +
                                 ") holds code " + std::to_string(code) +
                                 "; cell codes go from 0 to 8");
      text += code == CellEmpty ? EmptyCellChar : static_cast<char>('0' + code);
    }
    text += '\n';
  }
  return text;
}

}  // namespace qvn::tool
