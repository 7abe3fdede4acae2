// The window's picture in memory shared with the X server, put on the window
// without waiting for the server. SDL's own window surface does the same
// but then waits for a reply after every frame (XSync): a round trip whose
// reply costs the processor its reading and the heap an allocation, every
// frame. Here a frame costs one request and one write to the connection, and
// nothing comes back. The server copies the picture when it comes to the
// request; a frame drawn meanwhile may show in part, as the page copy was
// never in step with the display.
#pragma once

#include <cstdint>
#include <memory>

struct SDL_Window;

namespace qvn {

class XShmPicture {
 public:
  XShmPicture();
  ~XShmPicture();
  XShmPicture(const XShmPicture&) = delete;
  XShmPicture& operator=(const XShmPicture&) = delete;

  // For `window` when it is an X window on a server that shares memory with
  // the program, in a visual of 32 bits a pixel; false otherwise, and
  // nothing is kept. The picture is made at the window's size, black.
  bool Open(SDL_Window* window, int width, int height);
  bool IsOpen() const;

  // The picture at width x height: made anew, black, when the size changed
  // (true in `made`). False when it cannot be had.
  bool Resize(int width, int height, bool& made);
  uint8_t* Pixels() const;
  int Pitch() const;  // bytes from one row to the next
  int Width() const;
  int Height() const;
  uint32_t PixelFormat() const;  // SDL's name for the visual's layout

  // The whole picture put on the window, the request on its way.
  void Put();

  // Everything given back. With the display lost nothing may be said to the
  // server: only the program's own memory goes.
  void Close(bool displayLost);

  struct State;  // what Xlib holds, kept out of this header

 private:
  std::unique_ptr<State> state_;
};

}  // namespace qvn
