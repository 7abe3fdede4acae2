// Waiting for a condition instead of a fixed time: a loaded machine only
// makes the wait longer, and the limit only ends a wait that would hang.
#pragma once

#include <chrono>
#include <thread>

namespace qvn::test {

// Until `condition()` holds, asked every `poll` for up to `limit` (at least
// once); whether it held.
template <class Condition>
bool AwaitTrue(Condition condition, std::chrono::milliseconds limit,
               std::chrono::milliseconds poll = std::chrono::milliseconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(poll);
  }
}

}  // namespace qvn::test
