// The machine as the engine sees it: video mode, video memory, colour
// registers, keyboard events, tick counter, console, files, memory blocks and
// the command line. Everything that must behave the same in every backend
// (colour-register semantics, key-script playback and recording, frame dumps,
// files, memory, stops) lives here.
//
// The backend contract. A backend (headless, window, web) derives from
// Platform and overrides only these, each calling the base where it says so:
//   SetVideoMode(mode)  shows the text console or the graphics; calls
//                       Platform::SetVideoMode(mode) last.
//   Show()              presents video memory through the colour registers,
//                       first waiting as Pace() says (an interactive backend
//                       paces itself; the frame loop never reads a clock).
//   PumpEvents()        hands every pending key on to the engine as the bytes
//                       a PC keyboard sends, through DeliverScanCode; keys the
//                       backend keeps for itself (Alt+Enter) do not reach it.
//   ConsoleClear, ConsoleWrite, ConsoleWaitKey, ReportError
//                       the text console; a key wait calls StopIfAsked(true)
//                       before and while it waits, so that a stop ends it.
//   PresentationInfo()  where and how frames are shown, for benchmarks.
// Any wait of a backend's own calls StopIfAsked as well. What only tests
// replace (the clock, the handler switch, the files) goes through
// PlatformTestSeam instead.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frame_schedule.h"
#include "platform/input_bindings.h"
#include "platform/key_script.h"

namespace qvn {

inline constexpr uint8_t VideoModeGraphics = 0x13;  // 320 x 200, 256 colours
inline constexpr uint8_t VideoModeText = 0x03;      // 80 x 25 colour text
inline constexpr int VideoMemorySize = 64000;
inline constexpr int ScreenWidth = 320;
inline constexpr int ScreenHeight = 200;
inline constexpr int MaxBlockSize = 64000;
inline constexpr double TicksPerSecond = 18.2;

// Whole ticks in a span of nanoseconds, exact: tick n begins at n × 10 / 182 s.
uint32_t TicksIn(uint64_t nanoseconds);

// Error numbers of the file and memory services; they become exit codes.
inline constexpr int ErrorFileNotFound = 2;
inline constexpr int ErrorReadPastEnd = 100;
inline constexpr int ErrorWriteFailed = 101;
inline constexpr int ErrorOutOfMemory = 203;
// Exit code of a run that a file it writes (a frame dump) ended: it could not be written.
inline constexpr int ErrorOutputFailed = 1;
// Exit code of a run ended by Ctrl+C, as a shell reports a process that SIGINT ended.
inline constexpr int ExitInterrupted = 130;

// Called once for every scan-code byte while installed.
using KeyHandler = void (*)(uint8_t scanCode);

struct OverlayView;
// Fills in what an overlay over the picture shows of the engine's state.
using OverlayFill = void (*)(OverlayView& view);

struct DacColor {
  uint8_t red, green, blue;  // 6-bit levels, 0..63
};

// A 6-bit level widened to 8 bits the way the display's converters showed
// it: 0 stays 0 and 63 becomes 255, with the top bits repeated below.
inline uint8_t WidenDacLevel(uint8_t level) {
  level &= 0x3F;
  return static_cast<uint8_t>((level << 2) | (level >> 4));
}

// What a test fakes or watches underneath every backend: the tick counter,
// the changes of keyboard handler and the file services. No backend
// implements it; a test puts one in place with Platform::SetTestSeam.
class PlatformTestSeam {
 public:
  virtual ~PlatformTestSeam() = default;
  // The tick counter's next reading, instead of the clock's.
  virtual uint32_t ReadTicks() = 0;
  // Told of each service once it has been carried out, with its result.
  virtual void HandlerChanged(KeyHandler handler) = 0;
  virtual void FileOpened(std::string_view name, int result) = 0;
  virtual void FileRead(size_t count, int result) = 0;
  virtual void FileClosed(int result) = 0;
};

class Platform {
 public:
  Platform();
  virtual ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // --- Video mode (BIOS set mode): 13h graphics, 03h text.
  virtual void SetVideoMode(uint8_t mode);
  uint8_t VideoMode() const { return videoMode_; }

  // --- Video memory: 64000 bytes, 320 per row, top row first. A write is not
  // seen until PresentVideoMemory, which the frame loop calls right after its
  // copy; presenting also delivers the key events that arrived meanwhile.
  uint8_t* VideoMemory() { return videoMemory_.data(); }
  const uint8_t* VideoMemory() const { return videoMemory_.data(); }
  void PresentVideoMemory();
  uint32_t PresentedFrames() const { return presentedFrames_; }
  // How an interactive backend paces presentation (70 frames a second unless
  // set); the headless backend never waits.
  void SetFramePace(FramePace pace) { pace_ = pace; }
  FramePace Pace() const { return pace_; }
  // Where and how frames are shown, for benchmarks' reports; empty headless.
  virtual std::string PresentationInfo() const { return {}; }
  // Where a backend that can show the engine's state over the picture (the
  // overlay of the window and the page) takes it from; asked only while something is shown,
  // never by the headless backend. Without one the overlay has nothing to show.
  void SetOverlaySource(OverlayFill source) { overlaySource_ = source; }
  OverlayFill OverlaySource() const { return overlaySource_; }

  // --- Colour registers, as the write-index and data ports behave: writing
  // the index resets the red/green/blue sequence; every third data write
  // moves on to the next entry. Only the low 6 bits of a level are kept, as
  // the hardware's converters are 6 bits wide.
  void WriteDacIndex(uint8_t index);
  void WriteDacData(uint8_t level);
  DacColor Dac(uint8_t index) const { return dac_[index]; }
  const std::array<DacColor, 256>& DacTable() const { return dac_; }
  // Grows with every data write, so that a backend can tell when the colours
  // it prepared from the registers are out of date.
  uint32_t DacWrites() const { return dacWrites_; }

  // --- Keyboard: the installed handler receives every scan-code byte (set 1:
  // make code on press, make + 80h on release, E0h prefixes as sent). The
  // platform's own handler, in place at start, queues presses for the
  // console's key wait. Events reach neither the console nor the previous
  // handler while another handler is installed; the end of the interrupt is
  // acknowledged by the platform after the handler returns.
  KeyHandler KeyboardHandler() const { return handler_.load(); }
  // What the player's keys and gamepad controls stand for; the backends that
  // read them deliver the bytes of the keys they are bound to.
  void SetBindings(const InputBindings& bindings) { bindings_ = bindings; }
  const InputBindings& Bindings() const { return bindings_; }
  // Installs a handler and returns the previous one.
  KeyHandler SetKeyboardHandler(KeyHandler handler);
  static KeyHandler DefaultKeyboardHandler();
  // Backends call this for every byte the keyboard sends.
  void DeliverScanCode(uint8_t code);

  // --- Tick counter: 32-bit, 18.2 increments per second, monotonic.
  uint32_t ReadTicks();

  // --- Console. Text goes out as given; a failed write reports 101.
  virtual void ConsoleClear();
  virtual int ConsoleWrite(std::string_view text);
  int ConsoleLine(std::string_view text);
  // Waits for one key press; which key does not matter.
  virtual void ConsoleWaitKey();
  // Error reports: one line on standard error.
  virtual void ReportError(std::string_view line);

  // --- Files, relative to the data directory. Names are cut to their first
  // 79 characters. A name that does not exist as written is matched without
  // regard to letter case, as the data files' names mix both.
  int OpenFile(std::string_view name, int& handle);  // 0 or 2
  int ReadFile(int handle, void* buffer, size_t count);  // 0 or 100
  int CloseFile(int handle);  // 0
  // Why the last open or read that failed did, when the system says more
  // than the error number does: "permission denied", "is a directory". Empty
  // for a file that is missing or ends early.
  const std::string& FileFailureReason() const { return fileFailure_; }
  void SetDataDirectory(std::filesystem::path dir) { dataDir_ = std::move(dir); }
  const std::filesystem::path& DataDirectory() const { return dataDir_; }

  // --- Memory blocks of at most 64000 bytes; nullptr when none is left.
  void* AllocateBlock(size_t size);
  void ReleaseBlock(void* block, size_t size);
  // Bytes still available to AllocateBlock; unlimited unless set.
  void SetMemoryAvailable(size_t bytes) { memoryAvailable_ = bytes; }
  size_t BlocksInUse() const { return blocks_.size(); }
  struct BlockEvent {
    bool allocated;
    size_t size;
  };
  const std::vector<BlockEvent>& BlockLog() const { return blockLog_; }

  // --- Stopping. A stop is asked for by a terminating signal (see
  // stop_signals.h) or by a backend whose display is lost. Before play the
  // next service (console output, files, memory, the switch to graphics, a
  // key wait) throws ProgramError with the stop's code and report. Once a
  // frame has been presented, the next presentation hands the installed
  // keyboard handler an Esc instead, so that the pass completes and the
  // statistics follow, and the key wait after them throws rather than waits.
  // The first stop asked for is the one that counts.
  void RequestStop(int code, std::string report);
  // The same for what must not wait for the next presentation (an output of
  // play that cannot be written): during play the handler gets its Esc now,
  // so that the pass under way is the last.
  void StopAtOnce(int code, std::string report);

  // --- Command line: the first argument, at most 255 characters.
  void SetArguments(std::vector<std::string> args) { args_ = std::move(args); }
  std::string FirstArgument() const;

  // --- Scripted play and its capture, shared by every backend.
  // Events of frame 0 go to the handler right after it is installed, events of
  // frame N right after the N-th presentation. Without an Esc press in the
  // script, one follows the presentation after the last scripted frame.
  void SetDemo(KeyScript script);
  bool HasDemo() const { return demo_.has_value(); }
  // Every byte that reaches an installed handler, under the frame it arrived in.
  void SetRecording(bool on) { recording_ = on; }
  const KeyScript& Recorded() const { return recorded_; }
  // Writes every presented frame as DIR/NNNNNN.raw and the colour registers
  // at the first presentation as DIR/palette.dac, each file whole or not at
  // all: one that cannot be written ends play at once (StopAtOnce) with
  // "FILE: cannot write: REASON" and exit code 1, and the dump stops there.
  void SetDumpDirectory(std::filesystem::path dir) { dumpDir_ = std::move(dir); }

  // --- What only tests replace (see PlatformTestSeam); nullptr: the real ones.
  void SetTestSeam(PlatformTestSeam* seam) { seam_ = seam; }

 protected:
  // Shows video memory through the colour registers; the headless backend
  // shows nothing. Called by PresentVideoMemory.
  virtual void Show() {}
  // Lets the backend deliver pending input events; called after each
  // presentation and during waits.
  virtual void PumpEvents() {}
  // Key presses queued by the platform's own handler for the console.
  bool TakeQueuedKey();
  // Throws the stop asked for, if any: always when `waiting` for a key,
  // otherwise only before play.
  void StopIfAsked(bool waiting);

 private:
  void DeliverDemoFrame(uint32_t frame);
  void WriteDump();
  void EndPlayWithEsc();
  bool StopAsked();
  static void QueueForConsole(uint8_t code);

  uint8_t videoMode_ = VideoModeText;
  std::vector<uint8_t> videoMemory_;
  std::array<DacColor, 256> dac_{};
  uint8_t dacIndex_ = 0;
  int dacComponent_ = 0;
  uint32_t dacWrites_ = 0;
  FramePace pace_;
  OverlayFill overlaySource_ = nullptr;
  std::atomic<KeyHandler> handler_;
  InputBindings bindings_ = InputBindings::Defaults();
  std::atomic<int> queuedKeys_{0};
  uint32_t presentedFrames_ = 0;
  uint64_t clockStart_;
  std::filesystem::path dataDir_ = ".";
  std::map<int, std::FILE*> files_;
  std::string fileFailure_;
  int nextHandle_ = 1;
  size_t memoryAvailable_ = SIZE_MAX;
  std::map<void*, size_t> blocks_;
  std::vector<BlockEvent> blockLog_;
  std::vector<std::string> args_;
  std::optional<KeyScript> demo_;  // events in frame order
  bool demoStarted_ = false;
  size_t demoNext_ = 0;  // the first event not yet delivered
  uint32_t demoLastFrame_ = 0;
  bool demoHasEsc_ = false;
  bool recording_ = false;
  KeyScript recorded_;
  std::filesystem::path dumpDir_;
  bool dumpFailed_ = false;
  struct Stop {
    int code;
    std::string report;
  };
  std::optional<Stop> stop_;
  bool stopEndedPlay_ = false;
  PlatformTestSeam* seam_ = nullptr;
};

// The file OpenFile opens for `name` in `dir` (its first 79 characters, as
// written or else the one entry of `dir` whose name differs only in letter
// case); empty when there is none. Tools use it to look at data sets as the
// program will read them.
std::filesystem::path FindDataFile(const std::filesystem::path& dir, std::string_view name);

// The platform the engine runs on; one at a time. A platform that is
// destroyed while installed uninstalls itself.
Platform& Sys();
void InstallPlatform(Platform* platform);

}  // namespace qvn
