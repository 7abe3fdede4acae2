// Bytes from outside (arguments, file names, file contents) as a message
// shows them. Printable ASCII and valid UTF-8 text stay as they are; every
// control byte (C0, DEL, the C1 controls), every byte that is not part of
// valid UTF-8, and the Unicode line separators and direction overrides are
// written \xHH, so that a message stays one line and no file can send the
// terminal a control sequence.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qvn {

// The most characters a token takes in a message (an \xHH counts four).
inline constexpr size_t ShownLimit = 60;

// A token as a message shows it; one longer than ShownLimit is cut in the
// middle, to ShownLimit characters with "..." for what is left out.
std::string Escaped(std::string_view token);
// The same in single quotes.
std::string Quoted(std::string_view token);

// A path as a message shows it: each of its names a token as above, so that
// a real path is shown whole however deep it is, and the whole at most
// PathShownLimit characters, cut in the middle.
inline constexpr size_t PathShownLimit = 4 * ShownLimit;
std::string EscapedPath(std::string_view path);

// A whole line as it is printed: escaped like a token but never shortened.
// Where lines leave the programs, so that nothing put together from outside
// bytes can break one.
std::string OneLine(std::string_view line);

}  // namespace qvn
