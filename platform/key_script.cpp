/*
 * Answers questions about a script by scanning its events; neither answer depends on their order,
 * and an empty script gives 0 and false.
 */
#include "platform/key_script.h"

#include <algorithm>

namespace qvn {

uint32_t KeyScript::LastFrame() const {
  uint32_t last = 0;
  for (const KeyEvent& e : events) last = std::max(last, e.frame);
  return last;
}

bool KeyScript::HasEscPress() const {
  return std::any_of(events.begin(), events.end(),
                     [](const KeyEvent& e) { return e.code == ScanEscPress; });
}

}  // namespace qvn
