#include "platform/window/x_shm_picture.h"

#include <SDL.h>

#ifdef QVN_HAVE_XSHM
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>
#endif

namespace qvn {

#ifdef QVN_HAVE_XSHM

struct XShmPicture::State {
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  uint32_t format = uint32_t(SDL_PIXELFORMAT_UNKNOWN);
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
};

namespace {

// While a segment is attached: the server's refusal of it, which would
// otherwise reach the handler that ends the process.
int shmRequest = 0;
bool shmRefused = false;
XErrorHandler handlerBefore = nullptr;

int OnAttachError(Display* display, XErrorEvent* error) {
  if (error->request_code == shmRequest) {
    shmRefused = true;
    return 0;
  }
  return handlerBefore ? handlerBefore(display, error) : 0;
}

// The image's memory back to the program, whatever the server still holds.
void ReleaseImage(XImage*& image, XShmSegmentInfo& segment) {
  if (segment.shmaddr && segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment.shmaddr);
  segment = XShmSegmentInfo{};
  if (image) {
    image->data = nullptr;  // the segment's, not Xlib's to free
    XDestroyImage(image);   // the structure only: no word to the server
  }
  image = nullptr;
}

// An image of width x height in a new segment that the server has attached;
// black. False, and nothing kept, when any step fails.
bool MakeImage(XShmPicture::State& s, int width, int height) {
  s.image = XShmCreateImage(s.display, s.visual, static_cast<unsigned>(s.depth), ZPixmap, nullptr,
                            &s.segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!s.image || s.image->bits_per_pixel != 32) {
    ReleaseImage(s.image, s.segment);
    return false;
  }
  const size_t bytes = static_cast<size_t>(s.image->bytes_per_line) * static_cast<size_t>(height);
  s.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (s.segment.shmid < 0) {
    ReleaseImage(s.image, s.segment);
    return false;
  }
  s.segment.shmaddr = static_cast<char*>(shmat(s.segment.shmid, nullptr, 0));
  const bool mapped = s.segment.shmaddr != reinterpret_cast<char*>(-1);
  if (mapped) {
    s.segment.readOnly = False;
    s.image->data = s.segment.shmaddr;
    std::memset(s.image->data, 0, bytes);  // black in every true-colour layout
    // The one round trip, at a new size only: whether the server took it.
    shmRefused = false;
    handlerBefore = XSetErrorHandler(&OnAttachError);
    const bool attached = XShmAttach(s.display, &s.segment) != 0;
    XSync(s.display, False);
    XSetErrorHandler(handlerBefore);
    if (!attached) shmRefused = true;
  }
  // Gone once the program and the server have both let go of it.
  shmctl(s.segment.shmid, IPC_RMID, nullptr);
  if (!mapped || shmRefused) {
    ReleaseImage(s.image, s.segment);
    return false;
  }
  return true;
}

void DetachImage(XShmPicture::State& s, bool displayLost) {
  if (!s.image) return;
  if (!displayLost) XShmDetach(s.display, &s.segment);
  ReleaseImage(s.image, s.segment);
}

}  // namespace

XShmPicture::XShmPicture() = default;
// Without a word to the server: its owner closes it while the display is known to be there.
XShmPicture::~XShmPicture() { Close(true); }

bool XShmPicture::Open(SDL_Window* window, int width, int height) {
  Close(false);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  auto s = std::make_unique<State>();
  s->display = info.info.x11.display;
  s->window = info.info.x11.window;
  int event = 0, error = 0;
  if (!XShmQueryExtension(s->display) || !XQueryExtension(s->display, "MIT-SHM", &shmRequest, &event, &error))
    return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(s->display, s->window, &attributes)) return false;
  s->visual = attributes.visual;
  s->depth = attributes.depth;
  s->format = SDL_MasksToPixelFormatEnum(32, static_cast<Uint32>(s->visual->red_mask),
                                         static_cast<Uint32>(s->visual->green_mask),
                                         static_cast<Uint32>(s->visual->blue_mask), 0);
  if (s->format == SDL_PIXELFORMAT_UNKNOWN || !MakeImage(*s, width, height)) return false;
  s->gc = XCreateGC(s->display, s->window, 0, nullptr);
  if (!s->gc) {
    DetachImage(*s, false);
    return false;
  }
  state_ = std::move(s);
  return true;
}

bool XShmPicture::IsOpen() const { return state_ != nullptr; }

bool XShmPicture::Resize(int width, int height, bool& made) {
  made = false;
  if (!state_) return false;
  State& s = *state_;
  if (s.image && s.image->width == width && s.image->height == height) return true;
  DetachImage(s, false);
  if (width < 1 || height < 1 || !MakeImage(s, width, height)) return false;
  made = true;
  return true;
}

uint8_t* XShmPicture::Pixels() const {
  return state_ && state_->image ? reinterpret_cast<uint8_t*>(state_->image->data) : nullptr;
}
int XShmPicture::Pitch() const { return state_ && state_->image ? state_->image->bytes_per_line : 0; }
int XShmPicture::Width() const { return state_ && state_->image ? state_->image->width : 0; }
int XShmPicture::Height() const { return state_ && state_->image ? state_->image->height : 0; }
uint32_t XShmPicture::PixelFormat() const { return state_ ? state_->format : uint32_t(SDL_PIXELFORMAT_UNKNOWN); }

void XShmPicture::Put() {
  if (!state_ || !state_->image) return;
  State& s = *state_;
  XShmPutImage(s.display, s.window, s.gc, s.image, 0, 0, 0, 0, static_cast<unsigned>(s.image->width),
               static_cast<unsigned>(s.image->height), False);
  XFlush(s.display);
}

void XShmPicture::Close(bool displayLost) {
  if (!state_) return;
  State& s = *state_;
  DetachImage(s, displayLost);
  if (!displayLost && s.gc) XFreeGC(s.display, s.gc);
  state_.reset();
}

#else

// Built without the shared-memory extension's headers: SDL's surface it is.
struct XShmPicture::State {};
XShmPicture::XShmPicture() = default;
XShmPicture::~XShmPicture() = default;
bool XShmPicture::Open(SDL_Window*, int, int) { return false; }
bool XShmPicture::IsOpen() const { return false; }
bool XShmPicture::Resize(int, int, bool& made) {
  made = false;
  return false;
}
uint8_t* XShmPicture::Pixels() const { return nullptr; }
int XShmPicture::Pitch() const { return 0; }
int XShmPicture::Width() const { return 0; }
int XShmPicture::Height() const { return 0; }
uint32_t XShmPicture::PixelFormat() const { return SDL_PIXELFORMAT_UNKNOWN; }
void XShmPicture::Put() {}
void XShmPicture::Close(bool) {}

#endif

}  // namespace qvn
