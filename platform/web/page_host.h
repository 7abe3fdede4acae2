// What the page does for the backend, reached through the JS library
// (library.js) that the program is linked with. Waits suspend the program
// and give the browser its turn (ASYNCIFY); everything else returns at once.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Video mode 13h shows the canvas, 03h the text block, cleared.
void qvn_web_set_mode(int mode);
void qvn_web_console_clear();
void qvn_web_console_write(const char* text, size_t length);
void qvn_web_report_error(const char* text, size_t length);
// 320 x 200 RGBA pixels onto the canvas; `frame` is the presentation's
// number. Unless `changed`, they are those of the frame shown last, which the
// page need not draw again. The page may draw them as late as the display's
// next refresh: they stay as they are until the next presentation.
void qvn_web_show(const uint8_t* rgba, uint32_t frame, int changed);
// The overlay's map and line over the picture as shown, each a rectangle of
// RGBA pixels at its place in the picture; an empty one (no width) is not
// shown. Kept as they are until the next call.
void qvn_web_show_overlay(const uint32_t* map, int mapX, int mapY, int mapWidth, int mapHeight,
                          const uint32_t* line, int lineX, int lineY, int lineWidth, int lineHeight);
// The size of the picture on the page, in the display's pixels.
void qvn_web_picture_size(int* width, int* height);

// Frames a second the page asks for: 0 as fast as the browser lets it,
// FrameRateDisplay with the display's refresh, FrameRateStep for one batch
// of frames at a time (tests).
int qvn_web_frame_rate();
// Suspends until the page's clock (milliseconds) reaches `deadline`, and at
// least until the browser has had its turn.
void qvn_web_sleep_until(double deadline);
// Suspends until the browser draws its next picture of the page.
void qvn_web_wait_display();
// Suspends while the page's step limit holds the program at frame `frame`.
void qvn_web_wait_step(uint32_t frame);
// Suspends until an input event is queued; `waitingForKey` shows the page
// that a key wait is on ("Press a key...").
void qvn_web_wait_input(int waitingForKey);
// Takes the oldest queued input event: its kind (0 when none is left) and,
// for keys, its KeyboardEvent.code into `code` (NUL-terminated, cut to fit);
// for gamepads what changed, as the kinds below say.
int qvn_web_next_input(char* code, size_t capacity);

// Hands the page a screenshot to save: the PNG file's bytes and its name.
void qvn_web_save_screenshot(const uint8_t* png, size_t size, const char* name, size_t nameLength);

// The page's clock, in milliseconds.
double qvn_web_now();
}

namespace qvn {

inline constexpr int FrameRateStep = -1;
inline constexpr int FrameRateDisplay = -2;

// Kinds of input events.
inline constexpr int InputNone = 0;
inline constexpr int InputKeyDown = 1;
inline constexpr int InputKeyRepeat = 2;  // a held key's typematic press
inline constexpr int InputKeyUp = 3;
inline constexpr int InputReleaseAll = 4;  // focus lost or page hidden
inline constexpr int InputTap = 5;         // a pointer press on the screen
// A gamepad's control changed: "PAD BUTTON 0|1" for a button ("0 a 1"), "PAD
// AXIS VALUE" for a stick axis or trigger, -32768..32767 ("0 lefty -32767"),
// with SDL's names of them.
inline constexpr int InputPad = 6;
inline constexpr int InputPadGone = 7;     // "PAD": the gamepad was unplugged
inline constexpr int InputScreenshot = 8;  // F12: save the frame on the screen

}  // namespace qvn
