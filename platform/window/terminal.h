// Key waits of the text phases, read from the terminal the program was
// started from.
#pragma once

namespace qvn {

// Returns after one key typed on `fd`. A terminal is put in raw mode for the
// wait (no line editing, no echo, Ctrl+C a byte, not a signal) and restored
// afterwards on every path; the rest of a key's escape sequence is consumed
// with it. Anything other than a terminal gives up one byte, and end of input
// or an error returns at once, as does a terminal whose foreground belongs to
// another job (reading it would stop the program). With `discardTypeahead`
// the keys typed before the wait do not count. The wait also returns, with no
// key taken, once `wakeFd` (when not -1) becomes readable: a caught signal
// wakes it that way. A terminating signal that nobody catches restores the
// terminal before it ends the process. The suspend key (Ctrl+Z) or SIGTSTP
// gives the terminal back as it was found and stops the program, as a shell
// expects; once continued in the foreground the wait takes the terminal again,
// drops what was typed meanwhile and goes on waiting. Returns true when the
// key was the terminal's interrupt key (Ctrl+C), so that the caller can end
// the program cleanly.
bool WaitForTerminalKey(int fd, bool discardTypeahead, int wakeFd = -1);

}  // namespace qvn
