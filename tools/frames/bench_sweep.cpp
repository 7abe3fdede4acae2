/*
 * Chooses viewpoints for timing frames, spread evenly from the shortest view to the longest.
 * Candidates gathers poses from the loaded Grid, SweepPoses ranks them by MeanRayLength and picks
 * at equal steps of rank. The level must therefore be in place before the call.
 */
#include "tools/frames/bench_sweep.h"

#include <algorithm>
#include <tuple>

#include "tables/angles.h"
#include "tools/frames/frame_timing.h"
#include "world/level.h"

namespace qvn::tool {

namespace {

constexpr int WallGap = 4;  // how close to a wall the near poses stand

struct Candidate {
  Pose pose;
  double ray;
};

std::vector<Pose> Candidates() {
  std::vector<Pose> poses;
  // Every third cell is tried in each direction. Starting at 2 and stopping before GridSize keeps
  // the four neighbours read below inside the grid.
  for (int cx = 2; cx < GridSize; cx += 3)
    for (int cy = 2; cy < GridSize; cy += 3) {
      if (Grid(cx, cy) != CellEmpty) continue;
      const int16_t x = int16_t(CellUnits * (cx - 1) + CellUnits / 2);
      const int16_t y = int16_t(CellUnits * (cy - 1) + CellUnits / 2);
      // Eight directions from the cell's centre; the + 4 rounds each eighth of a turn to the
      // nearest angle.
      for (int k = 0; k < 8; ++k) poses.push_back({x, y, int16_t((k * Angle360 + 4) / 8)});
      // The near poses stand WallGap units in from the cell's first and last unit. With cells of
      // 64 units, cell 2 spans 64 to 127, giving 68 and 123.
      const int16_t low = int16_t(CellUnits * (cx - 1) + WallGap), high = int16_t(CellUnits * cx - 1 - WallGap);
      const int16_t lowY = int16_t(CellUnits * (cy - 1) + WallGap), highY = int16_t(CellUnits * cy - 1 - WallGap);
      // A near pose is added just where the neighbour is not empty, and it faces that neighbour.
      if (Grid(cx + 1, cy) != CellEmpty) poses.push_back({high, y, int16_t(Angle0)});
      if (Grid(cx - 1, cy) != CellEmpty) poses.push_back({low, y, int16_t(Angle180)});
      if (Grid(cx, cy + 1) != CellEmpty) poses.push_back({x, highY, int16_t(Angle90)});
      if (Grid(cx, cy - 1) != CellEmpty) poses.push_back({x, lowY, int16_t(Angle270)});
    }
  return poses;
}

}  // namespace

std::vector<Pose> SweepPoses(int count) {
  std::vector<Candidate> all;
  for (const Pose& p : Candidates()) all.push_back({p, MeanRayLength(p)});
  if (all.empty() || count < 1) return {};
  std::sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) {
    // Ties in ray length fall back to the pose itself, so the order, and with it the choice, is
    // the same on each run.
    return std::tie(a.ray, a.pose.x, a.pose.y, a.pose.angle) < std::tie(b.ray, b.pose.x, b.pose.y, b.pose.angle);
  });
  std::vector<Pose> picked;
  const size_t n = all.size();
  for (int i = 0; i < count; ++i) {
    // Rounds i * (n - 1) / (count - 1) to the nearest rank: 5 poses out of 11 take ranks 0, 3, 5,
    // 8 and 10. A count of 1 would divide by zero, so it takes the longest view instead. A count
    // above n repeats poses.
    const size_t rank = count == 1 ? n - 1 : (size_t(i) * (n - 1) + size_t(count - 1) / 2) / size_t(count - 1);
    picked.push_back(all[rank].pose);
  }
  return picked;
}

}  // namespace qvn::tool
