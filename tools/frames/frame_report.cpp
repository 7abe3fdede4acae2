/*
 * Times the drawing of frames with TimeFrames and prints the results in microseconds per frame.
 * One path prints a single measurement stage by stage; the other two build a list of poses and
 * share PrintTable, which has MeasurePoses gather one sample per round and then reduces each list
 * to its median. Yardsticks are optional: a null pointer drops their measurements and their
 * columns together.
 */
#include "tools/frames/frame_report.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "tools/frames/bench_sweep.h"
#include "tools/frames/frame_timing.h"

namespace qvn::tool {

namespace {

// Taken by value because nth_element reorders its range, so the caller's samples keep their round
// order. The list must not be empty. An even count gives the upper middle value: 4 samples give
// the third smallest.
double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

struct PoseFigures {
  std::vector<double> cast, floor, walls, copy, frame, limit, textbook, toLimit, toTextbook;
  double ray = 0;
};

// Rounds are the outer loop, so a slow spell of the machine is spread over the poses instead of
// falling on one. At least one round is needed, since Median cannot take an empty list.
std::vector<PoseFigures> MeasurePoses(const ReportOptions& o, const std::vector<Pose>& poses,
                                      Yardsticks* yardsticks, uint8_t* video) {
  std::vector<PoseFigures> figures(poses.size());
  for (int round = 0; round < o.rounds; ++round)
    for (size_t i = 0; i < poses.size(); ++i) {
      PoseFigures& f = figures[i];
      const FrameTiming t = TimeFrames(poses[i], o.frames, o.floor, video);
      f.ray = t.meanRay;
      f.cast.push_back(t.cast.median);
      f.floor.push_back(t.floor.median);
      f.walls.push_back(t.walls.median);
      f.copy.push_back(t.copy.median);
      f.frame.push_back(t.frame.median);
      if (!yardsticks) continue;
      f.limit.push_back(yardsticks->FillLimit(o.frames));
      f.textbook.push_back(yardsticks->Textbook(poses[i], o.frames));
      // Each ratio pairs a frame with the yardstick of the same round. Frames of 10, 20, 30
      // against limits of 2, 20, 10 give 5, 1, 3, median 3, where the two medians would give 20 /
      // 10 = 2.
      f.toLimit.push_back(t.frame.median / f.limit.back());
      f.toTextbook.push_back(t.frame.median / f.textbook.back());
    }
  return figures;
}

void PrintTable(const ReportOptions& o, const std::vector<Pose>& poses, Yardsticks* yardsticks, uint8_t* video) {
  std::printf("  %-16s %6s %7s %7s %7s %7s %7s", "pose", "ray", "cast", o.floor ? "floor" : "flat", "walls", "copy",
              "frame");
  if (yardsticks) std::printf(" %7s %8s %7s %9s", "limit", "textbook", "/limit", "/textbook");
  std::printf("\n");
  // All the measuring happens here, after the heading and before the first row.
  const std::vector<PoseFigures> figures = MeasurePoses(o, poses, yardsticks, video);
  for (size_t i = 0; i < poses.size(); ++i) {
    const Pose& p = poses[i];
    const PoseFigures& f = figures[i];
    const std::string at = std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.angle);
    std::printf("  %-16s %6.0f %7.1f %7.1f %7.1f %7.1f %7.1f", at.c_str(), f.ray, Median(f.cast), Median(f.floor),
                Median(f.walls), Median(f.copy), Median(f.frame));
    if (yardsticks)
      std::printf(" %7.1f %8.1f %7.2f %9.2f", Median(f.limit), Median(f.textbook), Median(f.toLimit),
                  Median(f.toTextbook));
    std::printf("\n");
  }
}

}  // namespace

void PrintStages(const ReportOptions& o, const Pose& pose, uint8_t* video) {
  const FrameTiming t = TimeFrames(pose, o.frames, o.floor, video);
  // A run too short for the clock to measure shows 0.0 instead of dividing by zero.
  std::printf("%ld frames from %d,%d,%d in %.3f s: %.1f frames per second\n", o.frames, pose.x, pose.y, pose.angle,
              t.seconds, t.seconds > 0 ? o.frames / t.seconds : 0.0);
  const struct {
    const char* name;
    StageTime time;
  } stages[] = {{"view cast", t.cast},
                {o.floor ? "floor and ceiling" : "flat fill", t.floor},
                {"walls", t.walls},
                {"copy to video memory", t.copy},
                {"whole frame", t.frame}};
  for (const auto& s : stages)
    std::printf("  %-22s %9.1f us per frame, median %.1f\n", s.name, s.time.mean, s.time.median);
  std::printf("  mean ray length %.0f\n", t.meanRay);
}

void PrintPoseTable(const ReportOptions& o, const Pose& pose, Yardsticks* yardsticks, uint8_t* video) {
  std::printf("%ld frames from %d,%d,%d, %d rounds; median us per frame\n", o.frames, pose.x, pose.y, pose.angle,
              o.rounds);
  PrintTable(o, {pose}, yardsticks, video);
}

void PrintSweep(const ReportOptions& o, Yardsticks* yardsticks, uint8_t* video) {
  const std::vector<Pose> poses = SweepPoses(SweepPoseCount);
  std::printf("%zu poses from a wall to the longest view, %ld frames each", poses.size(), o.frames);
  if (o.rounds > 1) std::printf(", %d rounds", o.rounds);
  std::printf("; median us per frame\n");
  PrintTable(o, poses, yardsticks, video);
}

}  // namespace qvn::tool
