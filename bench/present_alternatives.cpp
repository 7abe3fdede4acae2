// What showing one 320 x 200 frame in a 960 x 720 window costs, by each way
// SDL offers to do the sharp whole-factor enlargement and the smooth last
// step: processor time of the whole process (all threads, the graphics
// libraries' included) and wall time per frame. Run it on the display to be
// measured: under Xvfb, or with SDL_VIDEODRIVER=offscreen.
//
//   build/bench/qvn_present_bench [FRAMES]
#include <SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/window/picture_scaler.h"
#include "platform/window/presentation.h"

namespace {

using namespace qvn;
using Clock = std::chrono::steady_clock;

double ProcessorSeconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return use.ru_utime.tv_sec + use.ru_utime.tv_usec / 1e6 + use.ru_stime.tv_sec +
         use.ru_stime.tv_usec / 1e6;
}

struct Frame {
  std::vector<uint8_t> screen = std::vector<uint8_t>(ScreenWidth * ScreenHeight);
  uint32_t colors[256];
};

// One way of presenting: set up on a fresh window, then called once a frame.
struct Method {
  const char* name;
  const char* picture;  // how the result compares with the program's picture
  std::function<std::function<bool(const Frame&)>(SDL_Window*)> setUp;
};

SDL_Renderer* Renderer(SDL_Window* window, Uint32 flags) {
  SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags);
  if (r) SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  return r;
}

SDL_Texture* ScreenTexture(SDL_Renderer* r, int w, int h, SDL_ScaleMode mode, int access) {
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, access, w, h);
  if (t) SDL_SetTextureScaleMode(t, mode);
  return t;
}

// The screen through the colours into a streaming texture of its own size.
bool Upload(SDL_Texture* t, const Frame& f) {
  void* pixels;
  int pitch;
  if (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) return false;
  for (int y = 0; y < ScreenHeight; ++y)
    ExpandPixels(f.screen.data() + y * ScreenWidth, f.colors,
                 reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch), ScreenWidth);
  SDL_UnlockTexture(t);
  return true;
}

// Two passes on a renderer: nearest into a whole-factor target, then linear
// to the picture (the program's first window backend did this on the GL).
std::function<bool(const Frame&)> TwoPasses(SDL_Window* window, Uint32 flags) {
  SDL_Renderer* r = Renderer(window, flags | SDL_RENDERER_TARGETTEXTURE);
  if (!r) return nullptr;
  int w, h;
  SDL_GetRendererOutputSize(r, &w, &h);
  const PictureLayout l = LayoutPicture(w, h);
  SDL_Texture* screen = ScreenTexture(r, ScreenWidth, ScreenHeight, SDL_ScaleModeNearest,
                                      SDL_TEXTUREACCESS_STREAMING);
  SDL_Texture* scaled = ScreenTexture(r, l.scaledWidth, l.scaledHeight, SDL_ScaleModeLinear,
                                      SDL_TEXTUREACCESS_TARGET);
  if (!screen || !scaled) return nullptr;
  return [=](const Frame& f) {
    if (!Upload(screen, f)) return false;
    SDL_SetRenderTarget(r, scaled);
    SDL_RenderCopy(r, screen, nullptr, nullptr);
    SDL_SetRenderTarget(r, nullptr);
    SDL_RenderClear(r);
    const SDL_Rect picture{l.x, l.y, l.width, l.height};
    SDL_RenderCopy(r, scaled, nullptr, &picture);
    SDL_RenderPresent(r);
    return true;
  };
}

// The picture drawn on the processor into a texture, which one pass of the
// renderer puts in the window: with `wholeOnly` the processor does only the
// whole-factor enlargement and the pass the linear step; otherwise the
// processor draws the whole picture and the pass copies it 1:1 (the program's
// way in step with the display, here without the vsync).
std::function<bool(const Frame&)> ProcessorTexture(SDL_Window* window, bool wholeOnly) {
  SDL_Renderer* r = Renderer(window, 0);
  if (!r) return nullptr;
  int w, h;
  SDL_GetRendererOutputSize(r, &w, &h);
  const PictureLayout l = LayoutPicture(w, h);
  PictureLayout drawn = l;
  if (wholeOnly) {
    drawn.width = l.scaledWidth;
    drawn.height = l.scaledHeight;
  }
  SDL_Texture* t = ScreenTexture(r, drawn.width, drawn.height,
                                 wholeOnly ? SDL_ScaleModeLinear : SDL_ScaleModeNearest,
                                 SDL_TEXTUREACCESS_STREAMING);
  if (!t) return nullptr;
  auto scaler = std::make_shared<PictureScaler>();
  scaler->SetLayout(drawn);
  return [=](const Frame& f) {
    void* pixels;
    int pitch;
    if (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) return false;
    scaler->Draw(f.screen.data(), f.colors, static_cast<uint8_t*>(pixels), pitch);
    SDL_UnlockTexture(t);
    SDL_RenderClear(r);
    const SDL_Rect picture{l.x, l.y, l.width, l.height};
    SDL_RenderCopy(r, t, nullptr, &picture);
    SDL_RenderPresent(r);
    return true;
  };
}

// SDL's own whole-factor scaling of a 320 x 240 logical screen: one pass,
// nearest, the 1.2 stretch in uneven rows.
std::function<bool(const Frame&)> IntegerScale(SDL_Window* window) {
  SDL_Renderer* r = Renderer(window, 0);
  if (!r) return nullptr;
  SDL_RenderSetLogicalSize(r, 320, 240);
  SDL_RenderSetIntegerScale(r, SDL_TRUE);
  SDL_Texture* screen = ScreenTexture(r, ScreenWidth, ScreenHeight, SDL_ScaleModeNearest,
                                      SDL_TEXTUREACCESS_STREAMING);
  if (!screen) return nullptr;
  return [=](const Frame& f) {
    if (!Upload(screen, f)) return false;
    SDL_RenderClear(r);
    SDL_RenderCopy(r, screen, nullptr, nullptr);
    SDL_RenderPresent(r);
    return true;
  };
}

// The picture at the window's size on the processor, straight into the
// window's surface (the program's way).
std::function<bool(const Frame&)> ProcessorPictureIntoSurface(SDL_Window* window) {
  SDL_Surface* s = SDL_GetWindowSurface(window);
  if (!s || s->format->BytesPerPixel != 4) return nullptr;
  const PictureLayout l = LayoutPicture(s->w, s->h);
  auto scaler = std::make_shared<PictureScaler>();
  scaler->SetLayout(l);
  return [=](const Frame& f) {
    scaler->Draw(f.screen.data(), f.colors,
                 static_cast<uint8_t*>(s->pixels) + l.y * s->pitch + l.x * 4, s->pitch);
    return SDL_UpdateWindowSurface(window) == 0;
  };
}

}  // namespace

int main(int argc, char** argv) {
  const long frames = argc > 1 ? std::atol(argv[1]) : 500;
  if (frames < 1) {
    std::fprintf(stderr, "usage: qvn_present_bench [FRAMES]\n");
    return 2;
  }
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "qvn_present_bench: %s\n", SDL_GetError());
    return 1;
  }
  Frame frame;
  std::mt19937 random(1);
  for (uint8_t& p : frame.screen) p = static_cast<uint8_t>(random() % 64);
  for (uint32_t& c : frame.colors) c = 0xFF000000u | (random() & 0xFFFFFF);

  const Method methods[] = {
      {"two passes, GL renderer", "the program's first picture",
       [](SDL_Window* w) { return TwoPasses(w, SDL_RENDERER_ACCELERATED); }},
      {"two passes, software renderer", "the same",
       [](SDL_Window* w) { return TwoPasses(w, SDL_RENDERER_SOFTWARE); }},
      {"one GL pass from a processor-enlarged texture", "the same",
       [](SDL_Window* w) { return ProcessorTexture(w, true); }},
      {"SDL_RenderSetIntegerScale, one GL pass", "uneven rows", IntegerScale},
      {"processor picture, 1:1 GL copy", "the same",
       [](SDL_Window* w) { return ProcessorTexture(w, false); }},
      {"processor picture into the window surface", "the same", ProcessorPictureIntoSurface},
  };
  std::printf("%ld frames at %d x %d, SDL video driver %s\n", frames, DefaultWindowWidth,
              DefaultWindowHeight, SDL_GetCurrentVideoDriver());
  std::printf("%-48s %14s %14s  %s\n", "method", "CPU ms/frame", "wall ms/frame", "picture");
  for (const Method& m : methods) {
    SDL_Window* window = SDL_CreateWindow("qvn_present_bench", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, DefaultWindowWidth,
                                          DefaultWindowHeight, 0);
    std::function<bool(const Frame&)> present = window ? m.setUp(window) : nullptr;
    if (!present || !present(frame)) {
      std::printf("%-48s %s\n", m.name, "not available");
    } else {
      for (int i = 0; i < 20; ++i) present(frame);  // warm up
      const double cpu = ProcessorSeconds();
      const Clock::time_point begin = Clock::now();
      for (long f = 0; f < frames; ++f) present(frame);
      const double wall = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
      std::printf("%-48s %14.3f %14.3f  %s\n", m.name, (ProcessorSeconds() - cpu) * 1000 / frames,
                  wall / frames, m.picture);
    }
    std::fflush(stdout);
    if (window) SDL_DestroyWindow(window);  // its renderer and textures with it
  }
  SDL_Quit();
  return 0;
}
