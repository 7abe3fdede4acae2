// Waiting for a frame's deadline without burning the processor.
#pragma once

#include <cstdint>

namespace qvn {

// Nanoseconds on the monotonic clock.
int64_t MonotonicNow();

// Returns at `deadline` (MonotonicNow's clock) or soon after. Sleeps, and
// spins only for the last fraction of a millisecond, which a sleep would
// overshoot by the wake-up latency. A caught stop signal ends the wait early.
void WaitUntil(int64_t deadline);

}  // namespace qvn
