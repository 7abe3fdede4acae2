/*
 * Plays a key script through the tool and turns what it leaves behind into values: trace lines
 * into rows, the closing statistics into numbers.
 */
#include "tests/support/child_process.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/play_run.h"
#include "tests/support/run_tool.h"
#include "tests/support/text_pattern.h"

namespace qvn::test {

TraceRow ParseTraceRow(const std::string& line) {
  std::istringstream in(line);
  TraceRow r{};
  in >> r.frame >> r.x >> r.y >> r.angle >> r.turnSpeed >> r.moveSpeed >> r.stepX >> r.stepY >>
      r.iceMode >> r.iceHeading >> r.floorTexture >> r.oldCellX >> r.oldCellY >> r.doorCount;
  // A missing or non-numeric field among the fourteen fixed ones fails the stream.
  if (!in) throw std::runtime_error("malformed trace line: " + line);
  std::string door;
  while (in >> door) r.doors.push_back(door);
  // A line with doorCount 2 must end in exactly two door words.
  if (r.doors.size() != r.doorCount) throw std::runtime_error("door count mismatch: " + line);
  return r;
}

PlayResult PlayHeadless(const std::filesystem::path& dir, const std::string& keys) {
  {
    // The inner block closes the script, and so flushes it, before the tool reads it.
    std::ofstream script(dir / "walk.keys", std::ios::binary | std::ios::trunc);
    script << keys;
  }
  ToolRun run = RunTool(QVNTOOL_PATH,
                        {"play", "--headless", "--demo", "walk.keys", "--trace", "walk.trace"}, dir);
  PlayResult result;
  // A failed run does not throw; the caller checks exitCode.
  result.exitCode = run.exitCode;
  result.output = run.out + run.err;
  std::istringstream lines(ReadText(dir / "walk.trace"));
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) result.trace.push_back(ParseTraceRow(line));
  return result;
}

Statistics ReadStatistics(const std::string& output) {
  Statistics s;
  // "\n12 frames rendered...\n30.5 Frames per second.\n" gives 12 and 30.5.
  const std::vector<std::string> m =
      FirstMatch(output, "\n(\\d+) frames rendered\\.\\.\\.\n([0-9.]+) Frames per second\\.\n");
  if (!m.empty())
    s = {std::stoi(m[1]), std::stod(m[2])};
  return s;
}

}  // namespace qvn::test
