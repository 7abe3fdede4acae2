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

}  // namespace qvn
