#include "platform/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace qvn {
namespace {

constexpr uint64_t Ms = 1'000'000;

// Each frame is ready at `ready` and shown at the deadline it is given.
struct Step {
  uint64_t ready, due;
};

void Play(FramePacer& pacer, const std::vector<Step>& steps) {
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    EXPECT_EQ(pacer.Deadline(steps[i].ready), steps[i].due);
  }
}

TEST(FramePacer, FramesAreDueAtStartPlusNPeriodsWithoutDrift) {
  FramePacer pacer(70);
  // 1/70 s is 14285714.28... ns: each deadline is rounded from the start, never added up.
  Play(pacer, {{1000, 1000},
               {1001, 1000 + 14285714},
               {20 * Ms, 1000 + 28571428},
               {30 * Ms, 1000 + 42857142}});
  for (int n = 4; n < 70; ++n) pacer.Deadline(0);
  EXPECT_EQ(pacer.Deadline(0), 1000 + 1'000'000'000u);
}

TEST(FramePacer, ALateFrameIsDueAtOnceAndTheScheduleCatchesUpWithinOnePeriod) {
  FramePacer pacer(35);  // a period of 28571428 ns
  Play(pacer, {{0, 0},
               {50 * Ms, 50 * Ms},                          // 21 ms late: at once
               {51 * Ms, 57142857},                         // back on the schedule
               {85714285 + 28571428, 85714285 + 28571428},  // late by one period: kept
               {114285714 + 28571429, 114285714 + 28571429}});  // by a period and 1 ns
  // ...restarted at that frame: the next is one period after it.
  EXPECT_EQ(pacer.Deadline(0), 114285714 + 28571429 + 28571428);
}

TEST(FramePacer, RateZeroNeverWaitsAndANewRateStartsANewSchedule) {
  FramePacer pacer(0);
  Play(pacer, {{5, 5}, {6, 6}, {6, 6}});
  pacer.SetRate(70);
  Play(pacer, {{100, 100}, {101, 100 + 14285714}});
  pacer.SetRate(70);  // the same rate keeps the schedule
  EXPECT_EQ(pacer.Deadline(102), 100 + 28571428);
  pacer.SetRate(35);
  Play(pacer, {{200 * Ms, 200 * Ms}, {200 * Ms, 200 * Ms + 28571428}});
}

}  // namespace
}  // namespace qvn
