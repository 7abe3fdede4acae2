// A virtual X display (Xvfb) of a test's own, and the command-line X tools
// that act on it as a user would.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace qvn::test {

class XServer {
 public:
  // Starts Xvfb on the first free display, with `options` besides its
  // usual ones; name() is empty when it could not.
  explicit XServer(const std::vector<std::string>& options = {});
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  const std::string& name() const { return name_; }

  // A shell command's standard output, run against this display.
  std::string Run(const std::string& command) const;
  // The id of the viewable window titled `title`; empty after 30 s without one.
  std::string FindWindow(const std::string& title) const;

  // A child's environment for this display: DISPLAY set, no other display or
  // video driver chosen, and no leak report for the system's GL and D-Bus
  // libraries that SDL loads, which keep allocations to the end.
  ChildSetup OnThisDisplay(ChildSetup setup) const;

  // The server stopped (its clients wait on it, as on a hung one) and going on again.
  void Pause() const;
  void Resume() const;
  // The server gone at once, as when it crashes; its clients' connections break.
  void Kill();

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// Why window tests cannot run here (Xvfb, xdotool, xwininfo or one of `also`
// missing), or empty.
std::string MissingXTools(const std::vector<std::string>& also = {});

// A child's environment with no display at all: none of X, Wayland or an
// SDL video driver chosen.
ChildSetup WithoutDisplay(ChildSetup setup);

}  // namespace qvn::test
