// Faults of the X connection that Xlib answers by ending the process on the
// spot: the connection breaking (the server killed, a remote link dropped,
// the client killed by another) and errors about the program's window (one
// destroyed by another client). Recorded instead, so that the window backend
// can end play through the program's own stop path.
#pragma once

#include <csetjmp>
#include <string>

struct SDL_Window;

namespace qvn {

// Before SDL connects: Xlib's process-wide handlers replaced by ones that
// record. A break before WatchXWindow still ends the process from Xlib, with
// exit code 1, but with the line of XFault on standard error: no frame has
// been shown by then, and nothing is left to hand back.
void WatchXFaults();

// Once `window` exists, when it is an X window: a break of its connection
// returns to the program, and errors about the window count as its loss.
void WatchXWindow(SDL_Window* window);
// Before the window's connection closes: nothing is watched any more, so
// that no later look takes a reused descriptor for the connection.
void UnwatchXWindow();

// What fault was recorded, as a line for the user; empty before any.
std::string XFault();

// Whether the watched connection has ended, looked at without a call of
// Xlib's, so that the backend can ask before each of its calls into SDL.
// Records the fault when it has.
bool XConnectionEnded();

// SDL's event pump does not survive running into a break itself: it uses what
// Xlib hands back afterwards (a null keyboard map, for one). While `escape`
// is set, a break jumps there from Xlib's handler instead of returning into
// the pump, which is left as it stood; SDL's video must not be called again.
void EscapeXBreaksTo(std::jmp_buf* escape);

}  // namespace qvn
