// Mode 13h is a resizable desktop window showing video memory through the
// colour registers at 4:3; key events become the set-1 bytes a PC keyboard
// would send. Text mode is the terminal: output on stdout, key waits read
// from stdin.
#include <SDL.h>
#include <unistd.h>

#include <bitset>
#include <optional>
#include <string>

#include "platform/run_error.h"
#include "platform/window.h"
#include "platform/window/frame_wait.h"
#include "platform/window/presentation.h"
#include "platform/window/scan_codes.h"
#include "platform/window/terminal.h"

namespace qvn {

namespace {

// Only drivers that put a window in front of someone: SDL would otherwise
// fall back to drawing off screen, and play would go on unseen with no way to
// press a key. A driver named in SDL_VIDEODRIVER is used as asked.
void ChooseVideoDrivers() {
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (asked && *asked) return;
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    // Without a compositor to talk to, probing one only prints complaints.
    if (name == "wayland" && !SDL_getenv("WAYLAND_DISPLAY")) continue;
    drivers += (drivers.empty() ? "" : ",") + name;
  }
  // Nothing at all would mean SDL's own choice; a name that exists nowhere fails cleanly.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.empty() ? "none" : drivers.c_str());
}

class WindowPlatform final : public Platform {
 public:
  ~WindowPlatform() override { CloseWindow(); }

  void SetVideoMode(uint8_t mode) override {
    if (mode == VideoModeGraphics) OpenWindow();
    else CloseWindow();
    Platform::SetVideoMode(mode);
  }

  void ConsoleWaitKey() override {
    // After play, every key of the graphics phase has gone to the program's
    // handler; what was typed into the terminal meanwhile is no press for
    // this wait, which waits for a new key.
    if (WaitForTerminalKey(STDIN_FILENO, windowWasOpen_))
      throw ProgramError(ExitInterrupted, "");  // Ctrl+C: the run ends here, quietly
  }

 protected:
  void Show() override;
  void PumpEvents() override;

 private:
  void OpenWindow();
  void CloseWindow();
  [[noreturn]] void FailToOpen(const std::string& what);
  bool CreateTextures();
  void DestroyTextures();
  bool DrawPicture();
  void AwaitDeadline();
  void HandleKey(const SDL_KeyboardEvent& key);
  void ReleaseHeldKeys();
  void Deliver(const ScanBytes& bytes) {
    for (uint8_t b : bytes) DeliverScanCode(b);
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* screen_ = nullptr;  // 320 x 200, refilled at each presentation
  SDL_Texture* scaled_ = nullptr;  // the screen enlarged by whole factors
  int scaledWidth_ = 0, scaledHeight_ = 0;
  bool windowWasOpen_ = false;
  std::optional<FrameSchedule> schedule_;  // with a rate; anew for every window
  std::bitset<SDL_NUM_SCANCODES> held_;       // pressed, release not yet delivered
  std::bitset<SDL_NUM_SCANCODES> swallowed_;  // Enter of an Alt+Enter, kept from the program
};

void WindowPlatform::OpenWindow() {
  if (window_) return;
  // The loop itself never waits; the pace is kept here, by the schedule or,
  // when asked, by the display's refresh.
  const FramePace pace = Pace();
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, pace.mode == FramePace::Mode::Display ? "1" : "0");
  schedule_.reset();
  if (pace.mode == FramePace::Mode::Rate) schedule_.emplace(pace.rate);
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  ChooseVideoDrivers();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) FailToOpen(SDL_GetError());
  window_ = SDL_CreateWindow("qvntut8", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             DefaultWindowWidth, DefaultWindowHeight, SDL_WINDOW_RESIZABLE);
  if (!window_) FailToOpen(SDL_GetError());
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
  if (!renderer_) FailToOpen(SDL_GetError());
  if (!CreateTextures()) FailToOpen(SDL_GetError());
  windowWasOpen_ = true;
  // Black until the first frame, as the mode switch leaves the screen.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

void WindowPlatform::FailToOpen(const std::string& what) {
  CloseWindow();
  std::string reason = what.empty() ? "no display available" : what;
  for (char& c : reason)
    if (c == '\n' || c == '\r') c = ' ';
  throw ProgramError(ErrorNoWindow,
                     "Cannot open a window: no usable display (SDL: " + reason +
                         "). To run without one: qvntool play --headless --demo KEYS");
}

bool WindowPlatform::CreateTextures() {
  screen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              ScreenWidth, ScreenHeight);
  if (!screen_) return false;
  SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
  return true;
}

void WindowPlatform::DestroyTextures() {
  if (scaled_) SDL_DestroyTexture(scaled_);
  if (screen_) SDL_DestroyTexture(screen_);
  scaled_ = screen_ = nullptr;
  scaledWidth_ = scaledHeight_ = 0;
}

void WindowPlatform::CloseWindow() {
  held_.reset();
  swallowed_.reset();
  if (!window_ && !SDL_WasInit(SDL_INIT_VIDEO)) return;
  DestroyTextures();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  renderer_ = nullptr;
  window_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowPlatform::Show() {
  if (!window_) return;
  const bool drawn = DrawPicture();
  // A frame that could not be drawn still takes its time, or play would race.
  AwaitDeadline();
  if (drawn) SDL_RenderPresent(renderer_);
}

bool WindowPlatform::DrawPicture() {
  if (!screen_ && !CreateTextures()) return false;

  // The colour registers as they stand now: a write shows at the next presentation.
  uint32_t colors[256];
  for (int i = 0; i < 256; ++i) colors[i] = WidenedColor(Dac(static_cast<uint8_t>(i)));
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(screen_, nullptr, &pixels, &pitch) != 0) return false;
  const uint8_t* source = VideoMemory();
  for (int y = 0; y < ScreenHeight; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
    for (int x = 0; x < ScreenWidth; ++x) row[x] = colors[source[y * ScreenWidth + x]];
  }
  SDL_UnlockTexture(screen_);

  int outputWidth = 0, outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  const PictureLayout layout = LayoutPicture(outputWidth, outputHeight);
  if (!scaled_ || scaledWidth_ != layout.scaledWidth || scaledHeight_ != layout.scaledHeight) {
    if (scaled_) SDL_DestroyTexture(scaled_);
    scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                layout.scaledWidth, layout.scaledHeight);
    if (!scaled_) return false;
    SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
    scaledWidth_ = layout.scaledWidth;
    scaledHeight_ = layout.scaledHeight;
  }

  // Whole pixels first, so every screen pixel becomes the same block; only
  // the last, small step to the window's size is smoothed, which keeps the
  // rows even under the 1.2 stretch.
  SDL_SetRenderTarget(renderer_, scaled_);
  SDL_RenderCopy(renderer_, screen_, nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect picture{layout.x, layout.y, layout.width, layout.height};
  SDL_RenderCopy(renderer_, scaled_, nullptr, &picture);
  return true;
}

void WindowPlatform::AwaitDeadline() {
  if (schedule_) WaitUntil(schedule_->Due(MonotonicNow()));
}

void WindowPlatform::PumpEvents() {
  if (!window_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        // Closing the window (or Ctrl+C in the terminal) ends play the way
        // the program knows: with Esc, so that the statistics follow.
        Deliver(PressBytes(SDL_SCANCODE_ESCAPE));
        Deliver(ReleaseBytes(SDL_SCANCODE_ESCAPE));
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseHeldKeys();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        HandleKey(event.key);
        break;
      case SDL_RENDER_DEVICE_RESET:
        // Every texture is gone with the device; the next presentation makes new ones.
        DestroyTextures();
        break;
      default:
        break;
    }
  }
}

void WindowPlatform::HandleKey(const SDL_KeyboardEvent& key) {
  const SDL_Scancode code = key.keysym.scancode;
  if (code <= SDL_SCANCODE_UNKNOWN || code >= SDL_NUM_SCANCODES) return;
  if (key.type == SDL_KEYDOWN) {
    const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
    if (enter && (key.keysym.mod & KMOD_ALT)) {
      if (!key.repeat && !swallowed_[code]) {
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      }
      swallowed_[code] = true;
      return;
    }
    if (swallowed_[code]) return;
    // A repeat sends the make code again, as the keyboard's typematic does.
    held_[code] = true;
    Deliver(PressBytes(code));
  } else {
    if (swallowed_[code]) {
      swallowed_[code] = false;
      return;
    }
    if (!held_[code]) return;
    held_[code] = false;
    Deliver(ReleaseBytes(code));
  }
}

void WindowPlatform::ReleaseHeldKeys() {
  // Releases made elsewhere never reach this window; without these a key
  // would stay down for the program.
  for (size_t code = 0; code < held_.size(); ++code)
    if (held_[code]) Deliver(ReleaseBytes(static_cast<SDL_Scancode>(code)));
  held_.reset();
  swallowed_.reset();
}

}  // namespace

std::unique_ptr<Platform> MakeWindowPlatform() { return std::make_unique<WindowPlatform>(); }

}  // namespace qvn
