// Runs `qvntool play --headless` on a data set and reads back the trace it
// writes after every pass of the frame loop.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qvn::test {

struct TraceRow {
  int frame;
  unsigned x, y;
  int angle;
  double turnSpeed, moveSpeed;
  int stepX, stepY;
  int iceMode, iceHeading;
  unsigned floorTexture, oldCellX, oldCellY, doorCount;
  std::vector<std::string> doors;  // "cellX,cellY,slide,state,timer", oldest first
};

// Parses one trace line; throws std::runtime_error on a malformed one.
TraceRow ParseTraceRow(const std::string& line);

struct PlayResult {
  int exitCode;
  std::string output;  // stdout and stderr of the run
  std::vector<TraceRow> trace;
};

// The program's statistics at the end of a run: the frame count and the
// rate it printed; both -1 when the two lines are not in `output`.
struct Statistics {
  int frames = -1;
  double rate = -1;
};
Statistics ReadStatistics(const std::string& output);

// Writes `keys` as the key script and plays it headless in `dir`, which
// must hold the data set.
PlayResult PlayHeadless(const std::filesystem::path& dir, const std::string& keys);

}  // namespace qvn::test
