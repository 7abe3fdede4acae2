// Key scripts: the scan-code bytes of a run, each under the frame after whose
// presentation it is delivered (frame 0: right after the keyboard handler is
// installed). The platform plays them in and records them; their text form
// is the tools' (tools/formats/key_script_file.h).
#pragma once

#include <cstdint>
#include <vector>

namespace qvn {

inline constexpr uint8_t ScanEscPress = 0x01;

struct KeyEvent {
  uint32_t frame;
  uint8_t code;
  bool operator==(const KeyEvent&) const = default;
};

// Events in delivery order: by frame, and within a frame in the order given.
struct KeyScript {
  std::vector<KeyEvent> events;
  uint32_t LastFrame() const;  // 0 for an empty script
  bool HasEscPress() const;
  bool operator==(const KeyScript&) const = default;
};

}  // namespace qvn
