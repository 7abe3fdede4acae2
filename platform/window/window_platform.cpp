// Mode 13h is a resizable desktop window showing video memory through the
// colour registers at 4:3, drawn at the window's size on the processor; key
// events become the set-1 bytes a PC keyboard would send. Text mode is the
// terminal: output on stdout, key waits read from stdin.
#include <SDL.h>
#include <unistd.h>

#include <array>
#include <bitset>
#include <csetjmp>
#include <map>
#include <optional>
#include <string>

#include "platform/gamepad_keys.h"
#include "platform/overlay.h"
#include "platform/run_error.h"
#include "platform/scan_codes.h"
#include "platform/screenshot.h"
#include "platform/stop_signals.h"
#include "platform/window.h"
#include "platform/window/frame_wait.h"
#include "platform/window/picture_scaler.h"
#include "platform/window/presentation.h"
#include "platform/window/screenshot_file.h"
#include "platform/window/terminal.h"
#include "platform/window/x_faults.h"
#include "platform/window/x_shm_picture.h"

namespace qvn {

namespace {

// Colours given as 0xRRGGBB in a surface's pixel format; false when SDL
// knows no such format.
bool MapColours(uint32_t pixelFormat, const uint32_t* rgb, uint32_t* mapped, int count) {
  SDL_PixelFormat* format = SDL_AllocFormat(pixelFormat);
  if (!format) return false;
  for (int i = 0; i < count; ++i)
    mapped[i] = SDL_MapRGB(format, rgb[i] >> 16 & 0xFF, rgb[i] >> 8 & 0xFF, rgb[i] & 0xFF);
  SDL_FreeFormat(format);
  return true;
}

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
  explicit WindowPlatform(const WindowSettings& settings) : settings_(settings) {}
  ~WindowPlatform() override { CloseWindow(); }

  void SetVideoMode(uint8_t mode) override {
    if (mode == VideoModeGraphics) {
      StopIfAsked(false);  // no window for a run that is already ending
      OpenWindow();
    } else {
      CloseWindow();
    }
    Platform::SetVideoMode(mode);
  }

  std::string PresentationInfo() const override;

  void ConsoleWaitKey() override {
    // After play, every key of the graphics phase has gone to the program's
    // handler; what was typed into the terminal meanwhile is no press for
    // this wait, which waits for a new key.
    StopIfAsked(true);
    if (WaitForTerminalKey(STDIN_FILENO, windowWasOpen_, StopSignalWakeFd()))
      throw ProgramError(ExitInterrupted, "");  // Ctrl+C: the run ends here, quietly
    StopIfAsked(true);
  }

 protected:
  void Show() override;
  void PumpEvents() override;

 private:
  void OpenWindow();
  void CloseWindow();
  [[noreturn]] void FailToOpen(const std::string& what);
  void ForgetSurfaces();
  void PrepareColors(uint32_t pixelFormat);
  bool DrawToSurface();
  bool DrawToShared();
  bool DrawPicture(uint8_t* pixels, int pitch, int width, int height, uint32_t pixelFormat);
  bool DrawToTexture();
  void AwaitDeadline();
  bool DisplayLost();
  void LoseDisplay(const std::string& why);
  void NoteShown(bool shown);
  bool PollEvent(SDL_Event& event);
  void HandleKey(const SDL_KeyboardEvent& key);
  bool TakeOverlayKey(const SDL_KeyboardEvent& key);
  bool TakeScreenshotKey(const SDL_KeyboardEvent& key);
  void SaveScreenshot();
  void OpenGamepads();
  void CloseGamepads();
  void HandleGamepad(const SDL_Event& event);
  void DrawOverlay(uint8_t* picture, int pitch, const PictureLayout& layout, uint32_t pixelFormat);
  void Deliver(const ScanBytes& bytes) {
    for (uint8_t b : bytes) DeliverScanCode(b);
  }
  void Deliver(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) DeliverScanCode(b);
  }

  WindowSettings settings_;

  SDL_Window* window_ = nullptr;
  // Only in step with the display: a renderer that presents with vsync and
  // the picture as a texture of its size. Otherwise the window's own surface,
  // which costs no graphics pipeline at all.
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  // On an X server on the same machine, the picture in memory shared with it
  // in place of the window's surface.
  XShmPicture shared_;
  int textureWidth_ = 0, textureHeight_ = 0;
  // What was last cleared to black around the picture: a new surface (after
  // a resize) has to be cleared once, the same one keeps its bars.
  SDL_Surface* cleared_ = nullptr;
  void* clearedPixels_ = nullptr;
  int clearedWidth_ = 0, clearedHeight_ = 0;
  SDL_Surface* staging_ = nullptr;  // 32 bits a pixel, for a window surface with fewer
  PictureScaler scaler_;
  // The colour registers in the target's pixel format, made again only after
  // a register was written or the format changed.
  std::array<uint32_t, 256> colors_{};
  uint32_t colorsFormat_ = SDL_PIXELFORMAT_UNKNOWN;
  uint32_t colorsAtWrite_ = 0;
  bool windowWasOpen_ = false;
  // The display is gone: nothing may touch SDL's video any more.
  bool lost_ = false;
  std::string lostReason_;
  int64_t unshownSince_ = -1;  // the first of the frames in a row that could not be shown
  std::optional<FrameSchedule> schedule_;  // with a rate; anew for every window
  std::bitset<SDL_NUM_SCANCODES> swallowed_;  // Enter of an Alt+Enter, kept from the program
  PictureOverlay overlay_;
  std::array<uint32_t, OverlayInkCount> overlayInks_{};  // in overlayInksFormat_
  uint32_t overlayInksFormat_ = SDL_PIXELFORMAT_UNKNOWN;
  // The game controllers open now, by joystick instance, while the window is.
  bool gamepadsInit_ = false;
  std::map<SDL_JoystickID, SDL_GameController*> gamepads_;
  GamepadKeys padKeys_;
};

void WindowPlatform::OpenWindow() {
  if (window_) return;
  // The loop itself never waits; the pace is kept here, by the schedule or,
  // when asked, by the display's refresh.
  const FramePace pace = Pace();
  const bool vsync = pace.mode == FramePace::Mode::Display;
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, vsync ? "1" : "0");
  schedule_.reset();
  if (pace.mode == FramePace::Mode::Rate) schedule_.emplace(pace.rate);
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Signals are the program's own (stop_signals.h); SDL would make Ctrl+C a close request.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (lost_) throw ProgramError(ErrorDisplayLost, lostReason_);  // SDL's video is beyond use
  ChooseVideoDrivers();
  WatchXFaults();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) FailToOpen(SDL_GetError());
  window_ = SDL_CreateWindow("qvntut8", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             DefaultWindowWidth, DefaultWindowHeight,
                             SDL_WINDOW_RESIZABLE | (settings_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!window_) FailToOpen(SDL_GetError());
  if (vsync) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) FailToOpen(SDL_GetError());
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
  } else {
    // Where the system draws windows from shared memory, SDL would otherwise
    // stream the surface through a GL texture, which a display without a
    // graphics card renders on the processor at many times the cost.
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (driver == "x11" || driver == "offscreen") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) FailToOpen(SDL_GetError());
    // Black until the first frame, as the mode switch leaves the screen.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window_);
  }
  windowWasOpen_ = true;
  OpenGamepads();
  // Only now, with the window as it stays (a renderer may have made it anew):
  // until here SDL is inside long sequences of calls that a broken
  // connection would crash, and the break ends the process from Xlib.
  WatchXWindow(window_);
  if (DisplayLost() || renderer_) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (shared_.Open(window_, width, height)) {
    shared_.Put();  // black, as the surface was
    scaler_.Forget();
  }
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

void WindowPlatform::ForgetSurfaces() {
  shared_.Close(lost_);
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  textureWidth_ = textureHeight_ = 0;
  if (staging_) SDL_FreeSurface(staging_);
  staging_ = nullptr;
  cleared_ = nullptr;
}

void WindowPlatform::CloseWindow() {
  swallowed_.reset();
  CloseGamepads();
  if (lost_) {
    // Every SDL video call would talk to the dead connection: what SDL holds
    // goes with the process. Only memory of our own is given back.
    if (staging_) SDL_FreeSurface(staging_);
    staging_ = nullptr;
    cleared_ = nullptr;
    shared_.Close(true);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    return;
  }
  if (!window_ && !SDL_WasInit(SDL_INIT_VIDEO)) return;
  // Still watched: a break meanwhile comes back from Xlib.
  if (!DisplayLost()) shared_.Close(false);
  UnwatchXWindow();
  ForgetSurfaces();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  renderer_ = nullptr;
  window_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowPlatform::Show() {
  if (!window_ || DisplayLost()) return;
  if (shared_.IsOpen()) {
    // Drawing says nothing to the server but at a new size, and a break
    // while it puts the picture comes back from Xlib (x_faults.h).
    const bool drawn = DrawToShared();
    AwaitDeadline();
    if (drawn) shared_.Put();
    return NoteShown(drawn);
  }
  const bool drawn = renderer_ ? DrawToTexture() : DrawToSurface();
  // A frame that could not be drawn still takes its time, or play would race.
  AwaitDeadline();
  if (!drawn || DisplayLost()) return NoteShown(false);
  bool shown = true;
  if (renderer_) SDL_RenderPresent(renderer_);
  else shown = SDL_UpdateWindowSurface(window_) == 0;
  NoteShown(shown);
}

bool WindowPlatform::DisplayLost() {
  if (!lost_ && XConnectionEnded()) LoseDisplay(XFault());
  return lost_;
}

void WindowPlatform::LoseDisplay(const std::string& why) {
  lost_ = true;
  lostReason_ = why;
  // Play ends as by Esc, with the statistics; the exit code says it did not end as asked.
  RequestStop(ErrorDisplayLost, why);
}

void WindowPlatform::NoteShown(bool shown) {
  // Where the driver has no word for a lost window or renderer, SDL's calls
  // just keep failing: two seconds without a frame on the screen count as the loss.
  constexpr int64_t LostAfterNanoseconds = 2'000'000'000;
  if (shown || lost_) {
    unshownSince_ = -1;
    return;
  }
  const int64_t now = MonotonicNow();
  if (unshownSince_ < 0) unshownSince_ = now;
  else if (now - unshownSince_ >= LostAfterNanoseconds)
    LoseDisplay(std::string("Display lost: no frame could be shown for 2 seconds (SDL: ") +
                SDL_GetError() + ")");
}

std::string WindowPlatform::PresentationInfo() const {
  if (!window_ || lost_) return "no window";
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  std::string info = std::to_string(w) + " x " + std::to_string(h) + ", SDL video driver " +
                     SDL_GetCurrentVideoDriver() + ", ";
  SDL_RendererInfo renderer{};
  if (renderer_ && SDL_GetRendererInfo(renderer_, &renderer) == 0)
    info += std::string("renderer ") + renderer.name + " with vsync";
  else if (shared_.IsOpen())
    info += "a picture in memory shared with the X server";
  else
    info += "the window's surface";
  const FramePace pace = Pace();
  if (pace.mode == FramePace::Mode::Rate) info += ", " + std::to_string(pace.rate) + " frames a second";
  else if (pace.mode == FramePace::Mode::Unpaced) info += ", unpaced";
  return info;
}

void WindowPlatform::PrepareColors(uint32_t pixelFormat) {
  // The colour registers as they stand now: a write shows at the next presentation.
  if (pixelFormat == colorsFormat_ && DacWrites() == colorsAtWrite_) return;
  std::array<uint32_t, 256> rgb;
  for (int i = 0; i < 256; ++i) rgb[i] = WidenedColor(Dac(static_cast<uint8_t>(i)));
  if (!MapColours(pixelFormat, rgb.data(), colors_.data(), 256)) return;
  colorsFormat_ = pixelFormat;
  colorsAtWrite_ = DacWrites();
}

bool WindowPlatform::DrawToSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return false;
  SDL_Surface* target = surface;
  if (surface->format->BytesPerPixel != 4) {
    // A display of fewer colours: draw at 32 bits and let SDL convert.
    if (!staging_ || staging_->w != surface->w || staging_->h != surface->h) {
      if (staging_) SDL_FreeSurface(staging_);
      staging_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32,
                                                SDL_PIXELFORMAT_ARGB8888);
      if (!staging_) return false;
    }
    target = staging_;
  }
  if (target != cleared_ || target->pixels != clearedPixels_ || target->w != clearedWidth_ ||
      target->h != clearedHeight_) {
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    scaler_.Forget();
    cleared_ = target;
    clearedPixels_ = target->pixels;
    clearedWidth_ = target->w;
    clearedHeight_ = target->h;
  }
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
  DrawPicture(static_cast<uint8_t*>(target->pixels), target->pitch, target->w, target->h, target->format->format);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (target == staging_ && SDL_BlitSurface(staging_, nullptr, surface, nullptr) != 0) return false;
  return true;
}

bool WindowPlatform::DrawToShared() {
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  bool made = false;
  if (!shared_.Resize(width, height, made)) {
    // Memory refused at a new size: SDL's surface from the next frame on.
    shared_.Close(false);
    return false;
  }
  // New memory is black all over: the picture is drawn whole.
  if (made) scaler_.Forget();
  return DrawPicture(shared_.Pixels(), shared_.Pitch(), shared_.Width(), shared_.Height(), shared_.PixelFormat());
}

// The picture into 32-bit pixels that keep the last picture drawn there:
// only what changed is drawn again, unless the overlay lies over it.
bool WindowPlatform::DrawPicture(uint8_t* pixels, int pitch, int width, int height, uint32_t pixelFormat) {
  PrepareColors(pixelFormat);
  const PictureLayout layout = LayoutPicture(width, height);
  scaler_.SetLayout(layout);
  uint8_t* origin = pixels + static_cast<ptrdiff_t>(layout.y) * pitch + layout.x * 4;
  if (overlay_.Shown()) {
    scaler_.Forget();
    scaler_.Draw(VideoMemory(), colors_.data(), origin, pitch);
  } else {
    scaler_.DrawChanges(VideoMemory(), colors_.data(), origin, pitch);
  }
  DrawOverlay(origin, pitch, layout, pixelFormat);
  return true;
}

bool WindowPlatform::DrawToTexture() {
  int outputWidth = 0, outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  const PictureLayout layout = LayoutPicture(outputWidth, outputHeight);
  if (!texture_ || textureWidth_ != layout.width || textureHeight_ != layout.height) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 layout.width, layout.height);
    if (!texture_) return false;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    textureWidth_ = layout.width;
    textureHeight_ = layout.height;
  }
  PrepareColors(SDL_PIXELFORMAT_ARGB8888);
  scaler_.SetLayout(layout);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
  scaler_.Draw(VideoMemory(), colors_.data(), static_cast<uint8_t*>(pixels), pitch);
  DrawOverlay(static_cast<uint8_t*>(pixels), pitch, layout, SDL_PIXELFORMAT_ARGB8888);
  SDL_UnlockTexture(texture_);
  // The picture is already at its size: the renderer only copies it.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect picture{layout.x, layout.y, layout.width, layout.height};
  SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
  return true;
}

void WindowPlatform::DrawOverlay(uint8_t* picture, int pitch, const PictureLayout& layout,
                                 uint32_t pixelFormat) {
  if (!overlay_.Shown()) return;
  // Once per presentation, only while something is shown: the engine's state
  // as it is while this frame is presented, and the frame counted for the rate.
  overlay_.Prepare(OverlaySource(), MonotonicNow());
  if (pixelFormat != overlayInksFormat_) {
    if (!MapColours(pixelFormat, OverlayInkColors.data(), overlayInks_.data(), OverlayInkCount)) return;
    overlayInksFormat_ = pixelFormat;
  }
  overlay_.Draw(PixelPicture{picture, pitch, layout.width, layout.height}, overlayInks_.data(), Pace());
}

void WindowPlatform::AwaitDeadline() {
  if (schedule_) WaitUntil(schedule_->Due(MonotonicNow()));
}

void WindowPlatform::PumpEvents() {
  if (!window_ || DisplayLost()) return;
  SDL_Event event;
  while (!DisplayLost() && PollEvent(event)) {
    switch (event.type) {
      case SDL_QUIT:
        // Closing the window ends play the way the program knows: with Esc,
        // so that the statistics follow.
        Deliver(PressBytes(SDL_SCANCODE_ESCAPE));
        Deliver(ReleaseBytes(SDL_SCANCODE_ESCAPE));
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        HandleKey(event.key);
        break;
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
      case SDL_CONTROLLERAXISMOTION:
        HandleGamepad(event);
        break;
      case SDL_WINDOWEVENT:
        // A control let go while another window has the focus sends nothing
        // here: what the gamepads held is released now, as SDL does for keys.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Deliver(padKeys_.ReleaseAll(Bindings()));
        // A new size brings a new surface, which may lie where the old one did:
        // the next picture is drawn whole.
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) scaler_.Forget();
        break;
      case SDL_RENDER_DEVICE_RESET:
        // Every texture is gone with the device; the next presentation makes new ones.
        ForgetSurfaces();
        break;
      default:
        break;
    }
  }
}

bool WindowPlatform::PollEvent(SDL_Event& event) {
  // A display lost in the middle of SDL's pump comes back here, the pump abandoned.
  std::jmp_buf escape;
  if (setjmp(escape) != 0) return false;
  EscapeXBreaksTo(&escape);
  const bool polled = SDL_PollEvent(&event) != 0;
  EscapeXBreaksTo(nullptr);
  return polled;
}

void WindowPlatform::HandleKey(const SDL_KeyboardEvent& key) {
  const SDL_Scancode code = key.keysym.scancode;
  if (code <= SDL_SCANCODE_UNKNOWN || code >= SDL_NUM_SCANCODES) return;
  if (TakeOverlayKey(key) || TakeScreenshotKey(key)) return;
  // A bound key acts as the game key it is bound to, bytes and all.
  const KeyUsage usage = Bindings().KeyActsAs(static_cast<KeyUsage>(code));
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
    // SDL's scancodes are the USB usages the shared table is keyed by.
    Deliver(PressBytes(usage));
  } else {
    if (swallowed_[code]) {
      swallowed_[code] = false;
      return;
    }
    // SDL itself releases every key it saw pressed when the window loses the
    // keyboard focus, before it reports the loss, and never releases a key
    // it did not see pressed: no key stays down for the program.
    Deliver(ReleaseBytes(usage));
  }
}

// Tab and F3 belong to the overlay: they toggle its map and its line and
// never reach the program, nor its recording.
bool WindowPlatform::TakeOverlayKey(const SDL_KeyboardEvent& key) {
  return overlay_.TakeKey(key.keysym.scancode, key.type == SDL_KEYDOWN && !key.repeat);
}

// F12 and Print Screen save the frame on the screen; the program never sees them.
bool WindowPlatform::TakeScreenshotKey(const SDL_KeyboardEvent& key) {
  const SDL_Scancode code = key.keysym.scancode;
  if (code != SDL_SCANCODE_F12 && code != SDL_SCANCODE_PRINTSCREEN) return false;
  if (key.type == SDL_KEYDOWN && !key.repeat) SaveScreenshot();
  return true;
}

void WindowPlatform::SaveScreenshot() {
  // Events are handled right after a presentation, before the loop draws on:
  // video memory and the colour registers are the frame on the screen.
  const SavedScreenshot saved =
      WriteScreenshot(settings_.screenshotDirectory, PresentedFrames(), ScreenPng(VideoMemory(), DacTable()));
  if (saved.error.empty()) {
    overlay_.ShowNotice("SAVED " + saved.path.string(), MonotonicNow());
  } else {
    overlay_.ShowNotice("NOT SAVED: " + saved.error, MonotonicNow());
    ReportError("Screenshot not saved: " + saved.error);
  }
}

void WindowPlatform::OpenGamepads() {
  // Without the controller subsystem play goes on with the keyboard alone.
  // Controllers present now and plugged in later arrive as "added" events.
  gamepadsInit_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void WindowPlatform::CloseGamepads() {
  // Nothing is released: as with the keyboard, play is over when the window
  // closes, and a release now would reach the program after its last pass.
  for (auto& [id, controller] : gamepads_) SDL_GameControllerClose(controller);
  gamepads_.clear();
  padKeys_ = GamepadKeys();
  if (gamepadsInit_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  gamepadsInit_ = false;
}

void WindowPlatform::HandleGamepad(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // `which` is a device index here, an instance everywhere else.
      if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        if (!gamepads_.emplace(id, controller).second) SDL_GameControllerClose(controller);
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = gamepads_.find(event.cdevice.which); it != gamepads_.end()) {
        Deliver(padKeys_.Removed(it->first, Bindings()));
        SDL_GameControllerClose(it->second);
        gamepads_.erase(it);
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // SDL's buttons up to the d-pad are in PadControl's order; the rest are unbindable.
      if (event.cbutton.button < PadButtonCount)
        Deliver(padKeys_.Button(event.cbutton.which, static_cast<PadControl>(event.cbutton.button),
                                event.type == SDL_CONTROLLERBUTTONDOWN, Bindings()));
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (event.caxis.axis < PadAxisCount)
        Deliver(padKeys_.Axis(event.caxis.which, static_cast<PadAxis>(event.caxis.axis), event.caxis.value,
                              Bindings()));
      break;
    default:
      break;
  }
}

}  // namespace

std::unique_ptr<Platform> MakeWindowPlatform(const WindowSettings& settings) {
  return std::make_unique<WindowPlatform>(settings);
}

}  // namespace qvn
