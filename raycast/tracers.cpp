#include "raycast/tracers.h"

namespace qvn {

// Not built yet: every ray finds nothing.
uint8_t TraceXLines(int16_t, int16_t, int16_t, uint16_t&, uint16_t&, uint8_t&, uint16_t&,
                    uint16_t&) {
  return 0;
}
uint8_t TraceYLines(int16_t, int16_t, int16_t, uint16_t&, uint16_t&, uint8_t&, uint16_t&,
                    uint16_t&) {
  return 0;
}

}  // namespace qvn
