// Bytes from outside (arguments, file names, file contents) as a message
// shows them.
#pragma once

#include <string>
#include <string_view>

namespace qvn {

// Every byte that is not printable ASCII as \xHH, so that a message stays one
// line whatever was typed; Quoted puts it in single quotes too.
std::string Escaped(std::string_view argument);
std::string Quoted(std::string_view argument);

}  // namespace qvn
