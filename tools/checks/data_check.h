// A data set looked at as the program will read it: every file it opens,
// found the way it finds them, with the sizes and headers it needs, and the
// level's soundness as a place to play.
//
// Errors are what stops the program (a missing or short file, a cell code
// above 8) or what it shows wrongly or cannot survive (a texture smaller than
// 128 x 128, a background that is not 320 x 200, an open border, a start cell
// that is not empty or is walled in, wall cells whose texture has no name).
// Warnings are what it plays but probably was not meant: bytes that are never
// read, colour levels above 63, doors without walls on two opposite sides,
// empty cells that cannot be reached from the start.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qvn::tool {

struct Finding {
  bool error;          // otherwise a warning
  std::string file;    // as given: DIR/NAME, or NAME for the current directory
  std::string place;   // "cell (3, 4)", "entry 12", "header"; empty for the whole file
  std::string message;
  // Every cell (x, y) the finding is about, also those its line only counts,
  // so that an editor can show them all; empty for a finding about a file.
  std::vector<std::pair<int, int>> cells;
};

// Errors first, then warnings, each in the order the program reads the files.
std::vector<Finding> CheckDataSet(const std::filesystem::path& dir);

// "FILE: PLACE: error: MESSAGE" (without the place when it has none).
std::string FormatFinding(const Finding& finding);

}  // namespace qvn::tool
