// The deadline schedule of frame pacing, on a fake clock: the frames' own
// durations are chosen by each test, and each frame is presented at the later
// of its due time and the time its work ends, as a backend that waits does.
#include "platform/frame_schedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace qvn {
namespace {

constexpr int64_t Second = NanosecondsPerSecond;
constexpr int64_t Ms = Second / 1000;

// Presentation times of successive frames; work[i] is how long the program
// takes between presenting frame i and asking to present frame i + 1.
std::vector<int64_t> Present(FrameSchedule& schedule, int64_t start,
                             const std::vector<int64_t>& work) {
  std::vector<int64_t> shown;
  int64_t now = start;
  for (size_t i = 0; i <= work.size(); ++i) {
    now = std::max(now, schedule.Due(now));
    shown.push_back(now);
    if (i < work.size()) now += work[i];
  }
  return shown;
}

// The exact n / rate seconds, in nanoseconds, rounded down.
int64_t Grid(int64_t start, int64_t n, int rate) {
  return start + static_cast<int64_t>(static_cast<__int128>(n) * Second / rate);
}

TEST(FrameSchedule, DeadlinesAreAbsoluteSoTheRateDoesNotDriftWhateverEachFrameTakes) {
  for (int rate : {1, 60, 70, 144, 999, 1000}) {
    SCOPED_TRACE(rate);
    FrameSchedule schedule(rate);
    // Ten seconds of frames that each take a different part of a period,
    // from a clock that does not start at zero.
    const int64_t start = int64_t{1} << 52;
    std::vector<int64_t> work;
    for (int i = 0; i < 10 * rate; ++i) work.push_back(schedule.Period() * (i * 37 % 100) / 100);
    const std::vector<int64_t> shown = Present(schedule, start, work);
    for (size_t n = 0; n < shown.size(); ++n) ASSERT_EQ(shown[n], Grid(start, n, rate)) << n;
    EXPECT_EQ(shown.back() - shown.front(), 10 * Second);
    EXPECT_EQ(schedule.Restarts(), 0);
  }
}

TEST(FrameSchedule, AFrameLateByLessThanAPeriodIsMadeUpByTheNextOne) {
  FrameSchedule schedule(70);
  const int64_t p = schedule.Period();
  // Frame 3's work overruns by half a period; frame 4 is still due on the grid.
  const std::vector<int64_t> shown = Present(schedule, 0, {0, 0, p + p / 2, 0, 0});
  EXPECT_EQ(shown[3], Grid(0, 2, 70) + p + p / 2);
  EXPECT_EQ(shown[4], Grid(0, 4, 70));
  EXPECT_EQ(shown[5], Grid(0, 5, 70));
  EXPECT_EQ(schedule.Restarts(), 0);
}

TEST(FrameSchedule, AFrameLateByMoreThanAPeriodStartsTheScheduleAgainWithoutABurst) {
  struct Case {
    const char* what;
    int64_t stall;
  };
  FrameSchedule probe(70);
  const int64_t p = probe.Period();
  const Case cases[] = {
      {"just over one period late", 2 * p + 2},
      {"three periods late", 4 * p},
      {"a long stall (the window dragged, the process stopped)", 5 * Second},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameSchedule schedule(70);
    std::vector<int64_t> work(6, 0);
    work[2] = c.stall;
    std::vector<int64_t> shown = Present(schedule, 0, work);
    const int64_t late = shown[2] + c.stall;
    EXPECT_EQ(shown[3], late) << "the late frame waits for nothing";
    // From there the schedule runs anew: one period apart, no frames in a rush.
    for (size_t n = 4; n < shown.size(); ++n) EXPECT_EQ(shown[n], Grid(late, n - 3, 70)) << n;
    EXPECT_EQ(schedule.Restarts(), 1);
  }
}

TEST(FrameSchedule, RatesOutsideTheRangeAreHeldToIt) {
  EXPECT_EQ(FrameSchedule(0).Period(), Second);
  EXPECT_EQ(FrameSchedule(-5).Period(), Second);
  EXPECT_EQ(FrameSchedule(5000).Period(), Ms);
}

}  // namespace
}  // namespace qvn
