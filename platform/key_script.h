// Key scripts: the scan-code bytes of a run, each under the frame after whose
// presentation it is delivered (frame 0: right after the keyboard handler is
// installed). The text form is what `qvntool play --demo` reads and
// `--record` writes:
//
//   # comment
//   FRAME CODE [CODE ...]     decimal; FRAME >= 0, each CODE 0..255
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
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

struct KeyScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// `source` names the text in error messages ("FILE:LINE: ...").
KeyScript ParseKeyScript(std::string_view text, std::string_view source);
KeyScript LoadKeyScript(const std::filesystem::path& file);
std::string FormatKeyScript(const KeyScript& script);

}  // namespace qvn
