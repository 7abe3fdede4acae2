// Mode 13h is the page's canvas, shown through the colour registers; text
// mode is a block of 80 columns. Key events of the page become the set-1
// bytes a PC keyboard would send, through the table the window uses too;
// Tab and F3 toggle the overlay, which the page lays over its picture.
// The program's loop keeps blocking as it always did: each presentation
// suspends it until its deadline and gives the browser its turn.
#include <algorithm>
#include <array>
#include <bitset>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frame_schedule.h"
#include "platform/gamepad_keys.h"
#include "platform/overlay.h"
#include "platform/scan_codes.h"
#include "platform/screenshot.h"
#include "platform/web.h"
#include "platform/web/page_host.h"

namespace qvn {

namespace {

constexpr double NanosecondsPerMillisecond = 1e6;

int64_t PageClockNanoseconds() {
  return static_cast<int64_t>(qvn_web_now() * NanosecondsPerMillisecond);
}

// The overlay's inks as the page's pixels lie in memory: red, green, blue and
// alpha bytes, which a little-endian word holds the other way round.
std::array<uint32_t, OverlayInkCount> PageInks() {
  std::array<uint32_t, OverlayInkCount> inks;
  for (int i = 0; i < OverlayInkCount; ++i) {
    const uint32_t c = OverlayInkColors[i];
    inks[i] = (c & 0xFF00FF00) | (c >> 16 & 0xFF) | (c & 0xFF) << 16;
  }
  return inks;
}

class WebPlatform final : public Platform {
 public:
  WebPlatform() : rgba_(ScreenWidth * ScreenHeight * 4) {}

  void SetVideoMode(uint8_t mode) override {
    // The page shows the canvas in mode 13h and the text block otherwise.
    qvn_web_set_mode(mode);
    shownScreen_.clear();  // the page starts the mode with a blank screen
    Platform::SetVideoMode(mode);
  }

  void ConsoleClear() override { qvn_web_console_clear(); }

  int ConsoleWrite(std::string_view text) override {
    qvn_web_console_write(text.data(), text.size());
    return 0;
  }

  void ReportError(std::string_view line) override {
    qvn_web_report_error(line.data(), line.size());
  }

  void ConsoleWaitKey() override;

 protected:
  void Show() override;
  void PumpEvents() override;

 private:
  // Waits until the frame about to be shown is due, at the pace the page
  // asks for now (its menu can change it during play).
  void WaitForDeadline();
  // Hands every queued input event on; returns whether a new key press or
  // a tap was among them.
  bool DeliverInput();
  void ReleaseHeldKeys();
  // A gamepad event of the page ("0 a 1", "0 lefty -32767", "0"); whether it pressed a key.
  bool HandleGamepad(int kind, std::string_view event);
  void SaveScreenshot();
  void Deliver(const ScanBytes& bytes) {
    for (uint8_t b : bytes) DeliverScanCode(b);
  }
  void Deliver(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) DeliverScanCode(b);
  }
  // Hands the page the overlay as it stands for the frame about to be shown.
  void ShowOverlay();

  std::vector<uint8_t> rgba_;
  // Video memory and the colour registers as the page shows them, to tell
  // an unchanged frame, which the page need not draw again; empty until the
  // mode's first frame.
  std::vector<uint8_t> shownScreen_;
  uint32_t shownDacWrites_ = 0;
  std::optional<FrameSchedule> schedule_;  // with a rate; anew when the pace changes
  std::bitset<256> held_;  // by USB usage: pressed, release not yet delivered
  PictureOverlay overlay_;
  const std::array<uint32_t, OverlayInkCount> overlayInks_ = PageInks();
  OverlayPart overlayMap_, overlayLine_;
  bool overlayOnPage_ = false;  // the page shows a part of it
  GamepadKeys padKeys_;
};

void WebPlatform::WaitForDeadline() {
  const int asked = qvn_web_frame_rate();
  FramePace pace;
  if (asked > 0) pace.rate = asked;
  else if (asked == FrameRateDisplay) pace.mode = FramePace::Mode::Display;
  else pace.mode = FramePace::Mode::Unpaced;  // max, and steps, which the page holds
  if (pace != Pace()) {
    SetFramePace(pace);
    schedule_.reset();
  }
  switch (pace.mode) {
    case FramePace::Mode::Rate:
      if (!schedule_) schedule_.emplace(pace.rate);
      qvn_web_sleep_until(static_cast<double>(schedule_->Due(PageClockNanoseconds())) /
                          NanosecondsPerMillisecond);
      break;
    case FramePace::Mode::Display:
      qvn_web_wait_display();
      break;
    case FramePace::Mode::Unpaced:
      qvn_web_sleep_until(0);  // one turn for the browser, then straight on
      break;
  }
}

void WebPlatform::Show() {
  WaitForDeadline();

  const uint8_t* source = VideoMemory();
  const bool changed = shownScreen_.empty() || DacWrites() != shownDacWrites_ ||
                       std::memcmp(shownScreen_.data(), source, VideoMemorySize) != 0;
  if (changed) {
    shownScreen_.assign(source, source + VideoMemorySize);
    shownDacWrites_ = DacWrites();
    // The colour registers as they stand now: a write shows at the next presentation.
    uint8_t colors[256][3];
    for (int i = 0; i < 256; ++i) {
      const DacColor c = Dac(static_cast<uint8_t>(i));
      colors[i][0] = WidenDacLevel(c.red);
      colors[i][1] = WidenDacLevel(c.green);
      colors[i][2] = WidenDacLevel(c.blue);
    }
    uint8_t* out = rgba_.data();
    for (int i = 0; i < VideoMemorySize; ++i, out += 4) {
      const uint8_t* c = colors[source[i]];
      out[0] = c[0];
      out[1] = c[1];
      out[2] = c[2];
      out[3] = 0xFF;
    }
  }
  ShowOverlay();
  qvn_web_show(rgba_.data(), PresentedFrames(), changed);
}

void WebPlatform::ShowOverlay() {
  if (!overlay_.Shown() && !overlayOnPage_) return;
  if (overlay_.Shown()) {
    // The engine's state as it is while this frame is presented.
    overlay_.Prepare(OverlaySource(), PageClockNanoseconds());
    int width = 0, height = 0;
    qvn_web_picture_size(&width, &height);
    overlay_.DrawParts(width, height, overlayInks_.data(), Pace(), overlayMap_, overlayLine_);
  } else {
    overlayMap_ = overlayLine_ = OverlayPart{};
  }
  const OverlayRect& m = overlayMap_.where;
  const OverlayRect& l = overlayLine_.where;
  qvn_web_show_overlay(overlayMap_.pixels.data(), m.x, m.y, m.w, m.h, overlayLine_.pixels.data(), l.x, l.y,
                       l.w, l.h);
  overlayOnPage_ = overlay_.Shown();
}

void WebPlatform::PumpEvents() {
  if (qvn_web_frame_rate() == FrameRateStep) qvn_web_wait_step(PresentedFrames());
  DeliverInput();
}

void WebPlatform::ConsoleWaitKey() {
  // Only a press made during the wait counts: what was typed before it went
  // to the program's handler or has been waited for already, and a held
  // key's repeats are no new key.
  DeliverInput();
  while (TakeQueuedKey()) {
  }
  for (;;) {
    qvn_web_wait_input(1);
    if (DeliverInput()) break;
  }
  while (TakeQueuedKey()) {
  }
}

bool WebPlatform::DeliverInput() {
  bool pressed = false;
  char code[32];
  for (int kind; (kind = qvn_web_next_input(code, sizeof code)) != InputNone;) {
    if (kind == InputReleaseAll) {
      ReleaseHeldKeys();
      continue;
    }
    if (kind == InputTap) {
      pressed = true;
      continue;
    }
    if (kind == InputPad || kind == InputPadGone) {
      pressed = HandleGamepad(kind, code) || pressed;
      continue;
    }
    if (kind == InputScreenshot) {
      SaveScreenshot();
      continue;
    }
    // Any key ends a key wait, also one the program never hears of.
    if (kind == InputKeyDown) pressed = true;
    const KeyUsage key = UsageOfKeyCode(code);
    if (key == 0 || key >= held_.size()) continue;
    // Over the picture Tab and F3 are the overlay's; in text mode they are keys like any other.
    if (VideoMode() == VideoModeGraphics && overlay_.TakeKey(key, kind == InputKeyDown)) continue;
    // A bound key acts as the game key it is bound to, bytes and all.
    const KeyUsage actsAs = Bindings().KeyActsAs(key);
    if (kind == InputKeyUp) {
      if (!held_[key]) continue;
      held_[key] = false;
      Deliver(ReleaseBytes(actsAs));
    } else {
      // A repeat sends the make code again, as the keyboard's typematic does.
      held_[key] = true;
      Deliver(PressBytes(actsAs));
    }
  }
  return pressed;
}

void WebPlatform::ReleaseHeldKeys() {
  // A page that has lost the focus hears no releases; without these a key
  // would stay down for the program.
  for (size_t key = 0; key < held_.size(); ++key)
    if (held_[key]) Deliver(ReleaseBytes(Bindings().KeyActsAs(static_cast<KeyUsage>(key))));
  held_.reset();
  Deliver(padKeys_.ReleaseAll(Bindings()));
}

bool WebPlatform::HandleGamepad(int kind, std::string_view event) {
  auto number = [](std::string_view word, int& value) {
    return std::from_chars(word.data(), word.data() + word.size(), value).ec == std::errc();
  };
  std::vector<std::string_view> words;
  for (size_t at = 0; at <= event.size();) {
    const size_t space = std::min(event.find(' ', at), event.size());
    words.push_back(event.substr(at, space - at));
    at = space + 1;
  }
  int pad = 0, value = 0;
  if (words.empty() || !number(words[0], pad)) return false;
  std::vector<uint8_t> bytes;
  if (kind == InputPadGone) {
    bytes = padKeys_.Removed(pad, Bindings());
  } else if (words.size() == 3 && number(words[2], value)) {
    if (const std::optional<PadControl> button = PadButtonNamed(words[1]))
      bytes = padKeys_.Button(pad, *button, value != 0, Bindings());
    else if (const std::optional<PadAxis> axis = PadAxisNamed(words[1]))
      bytes = padKeys_.Axis(pad, *axis, value, Bindings());
  }
  Deliver(bytes);
  // A press ends a key wait, as a key's does.
  for (size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] != 0xE0 && bytes[i] < 0x80) return true;
  return false;
}

void WebPlatform::SaveScreenshot() {
  // Only a frame on the screen is saved; the text phases show none.
  if (VideoMode() != VideoModeGraphics) return;
  // Input is handed on right after a presentation: video memory and the
  // colour registers are the frame the page shows.
  const std::vector<uint8_t> png = ScreenPng(VideoMemory(), DacTable());
  const std::string name = ScreenshotName(PresentedFrames());
  qvn_web_save_screenshot(png.data(), png.size(), name.data(), name.size());
}

}  // namespace

std::unique_ptr<Platform> MakeWebPlatform() { return std::make_unique<WebPlatform>(); }

}  // namespace qvn
