// Mode 13h is the page's canvas, shown through the colour registers; text
// mode is a block of 80 columns. Key events of the page become the set-1
// bytes a PC keyboard would send, through the table the window uses too.
// The program's loop keeps blocking as it always did: each presentation
// suspends it until its deadline and gives the browser its turn.
#include <bitset>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/frame_schedule.h"
#include "platform/scan_codes.h"
#include "platform/web.h"
#include "platform/web/page_host.h"

namespace qvn {

namespace {

constexpr double NanosecondsPerMillisecond = 1e6;

int64_t PageClockNanoseconds() {
  return static_cast<int64_t>(qvn_web_now() * NanosecondsPerMillisecond);
}

class WebPlatform final : public Platform {
 public:
  WebPlatform() : rgba_(ScreenWidth * ScreenHeight * 4) {}

  void SetVideoMode(uint8_t mode) override {
    // The page shows the canvas in mode 13h and the text block otherwise.
    qvn_web_set_mode(mode);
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
  void Deliver(const ScanBytes& bytes) {
    for (uint8_t b : bytes) DeliverScanCode(b);
  }

  std::vector<uint8_t> rgba_;
  std::optional<FrameSchedule> schedule_;  // with a rate; anew when the pace changes
  std::bitset<256> held_;  // by USB usage: pressed, release not yet delivered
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

  // The colour registers as they stand now: a write shows at the next presentation.
  uint8_t colors[256][3];
  for (int i = 0; i < 256; ++i) {
    const DacColor c = Dac(static_cast<uint8_t>(i));
    colors[i][0] = WidenDacLevel(c.red);
    colors[i][1] = WidenDacLevel(c.green);
    colors[i][2] = WidenDacLevel(c.blue);
  }
  const uint8_t* source = VideoMemory();
  uint8_t* out = rgba_.data();
  for (int i = 0; i < VideoMemorySize; ++i, out += 4) {
    const uint8_t* c = colors[source[i]];
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
    out[3] = 0xFF;
  }
  qvn_web_show(rgba_.data(), PresentedFrames());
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
    // Any key ends a key wait, also one the program never hears of.
    if (kind == InputKeyDown) pressed = true;
    const KeyUsage key = UsageOfKeyCode(code);
    if (key == 0 || key >= held_.size()) continue;
    if (kind == InputKeyUp) {
      if (!held_[key]) continue;
      held_[key] = false;
      Deliver(ReleaseBytes(key));
    } else {
      // A repeat sends the make code again, as the keyboard's typematic does.
      held_[key] = true;
      Deliver(PressBytes(key));
    }
  }
  return pressed;
}

void WebPlatform::ReleaseHeldKeys() {
  // A page that has lost the focus hears no releases; without these a key
  // would stay down for the program.
  for (size_t key = 0; key < held_.size(); ++key)
    if (held_[key]) Deliver(ReleaseBytes(static_cast<KeyUsage>(key)));
  held_.reset();
}

}  // namespace

std::unique_ptr<Platform> MakeWebPlatform() { return std::make_unique<WebPlatform>(); }

}  // namespace qvn
