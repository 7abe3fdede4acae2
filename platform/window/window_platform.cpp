#include <stdexcept>

#include "platform/window.h"
#include "shell/run_error.h"

namespace qvn {

namespace {

// Not built yet: the graphics mode cannot be entered.
class NoWindowPlatform final : public Platform {
 public:
  void SetVideoMode(uint8_t mode) override {
    Platform::SetVideoMode(mode);
    if (mode == VideoModeGraphics)
      throw ProgramError(1, "no window backend in this build; run `qvntool play --headless`");
  }
};

}  // namespace

std::unique_ptr<Platform> MakeWindowPlatform() { return std::make_unique<NoWindowPlatform>(); }

}  // namespace qvn
