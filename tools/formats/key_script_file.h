// Key scripts as files: the text form that `qvntool play --demo` reads and
// `--record` writes, one line per frame with its scan-code bytes:
//
//   # comment
//   FRAME CODE [CODE ...]     decimal; FRAME >= 0, each CODE 0..255
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/key_script.h"

namespace qvn {

struct KeyScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// `source` names the text in error messages ("FILE:LINE: ...").
KeyScript ParseKeyScript(std::string_view text, std::string_view source);
KeyScript LoadKeyScript(const std::filesystem::path& file);
std::string FormatKeyScript(const KeyScript& script);
// The same in parts, for a script written as it is made: the comment that
// heads it, then the lines of events[from] onwards (in frame order), one per
// frame. Events of one frame split over two parts give two lines of that
// frame, which read back as one.
std::string KeyScriptHeader();
std::string FormatKeyEvents(const std::vector<KeyEvent>& events, size_t from);

}  // namespace qvn
