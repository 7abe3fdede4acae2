#include "platform/window/x_faults.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>

#ifdef QVN_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <sys/socket.h>

#include <cerrno>
#endif

namespace qvn {

namespace {

enum Fault { NoFault, ConnectionBroke, WindowDestroyed };
std::atomic<int> fault{NoFault};
char serverName[256] = "";

}  // namespace

std::string XFault() {
  switch (fault.load()) {
    case ConnectionBroke:
      return std::string("Display lost: the connection to the X server ") + serverName + " broke";
    case WindowDestroyed: return "Display lost: another X client destroyed the window";
    default: return {};
  }
}

#ifdef QVN_HAVE_X11

namespace {

std::atomic<Display*> watchedDisplay{nullptr};
std::atomic<unsigned long> watchedWindow{0};
int watchedSocket = -1;
std::jmp_buf* breakEscape = nullptr;
XErrorHandler previousErrorHandler = nullptr;

int OnConnectionBroken(Display* display) {
  if (const char* name = DisplayString(display))
    std::snprintf(serverName, sizeof serverName, "%s", name);
  int none = NoFault;
  fault.compare_exchange_strong(none, ConnectionBroke);
  if (display != watchedDisplay.load()) {
    // Xlib exits once this returns; the report at least is the program's own.
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", XFault().c_str());
  } else if (std::jmp_buf* escape = breakEscape) {
    // Only C frames of SDL's and Xlib's lie between here and there.
    breakEscape = nullptr;
    std::longjmp(*escape, 1);
  }
  return 0;
}

// Returning is what keeps the process alive: the calls under way come back
// with nothing, and the backend makes no more.
void OnConnectionBrokenExit(Display*, void*) {}

int OnError(Display* display, XErrorEvent* error) {
  // After a loss, the calls still under way fail as expected.
  if (fault.load() != NoFault) return 0;
  const unsigned long window = watchedWindow.load();
  if (window && error->resourceid == window &&
      (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    fault = WindowDestroyed;
    return 0;
  }
  // Anything else is no fault of the display: Xlib's own answer stands.
  return previousErrorHandler ? previousErrorHandler(display, error) : 0;
}

}  // namespace

void WatchXFaults() {
  XSetIOErrorHandler(&OnConnectionBroken);
  const XErrorHandler previous = XSetErrorHandler(&OnError);
  if (previous != &OnError) previousErrorHandler = previous;
}

void WatchXWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  XSetIOErrorExitHandler(display, &OnConnectionBrokenExit, nullptr);
  if (const char* name = DisplayString(display))
    std::snprintf(serverName, sizeof serverName, "%s", name);
  watchedSocket = ConnectionNumber(display);
  watchedDisplay = display;
  watchedWindow = info.info.x11.window;
}

void UnwatchXWindow() {
  watchedSocket = -1;
  watchedDisplay = nullptr;
  watchedWindow = 0;
}

void EscapeXBreaksTo(std::jmp_buf* escape) { breakEscape = escape; }

bool XConnectionEnded() {
  if (watchedSocket < 0 || fault.load() != NoFault) return fault.load() != NoFault;
  // A look at the socket that takes nothing from it: its end, or an error, is
  // the break, seen before any of SDL's calls can run into it.
  char byte;
  const ssize_t n = recv(watchedSocket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))) return false;
  int none = NoFault;
  fault.compare_exchange_strong(none, ConnectionBroke);
  return true;
}

#else

// Built without Xlib's headers: Xlib keeps its own answers.
void WatchXFaults() {}
void WatchXWindow(SDL_Window*) {}
void UnwatchXWindow() {}
bool XConnectionEnded() { return false; }
void EscapeXBreaksTo(std::jmp_buf*) {}

#endif

}  // namespace qvn
