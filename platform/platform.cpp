#include "platform/platform.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace qvn {

namespace {

Platform* installed = nullptr;

uint64_t MonotonicNanoseconds() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The file as written, or else the one entry of its directory whose name
// differs only in letter case.
std::filesystem::path FindFile(const std::filesystem::path& dir, std::string_view name) {
  std::filesystem::path exact = dir / std::filesystem::path(std::string(name));
  std::error_code ec;
  if (std::filesystem::is_regular_file(exact, ec)) return exact;
  std::filesystem::path parent = exact.parent_path();
  std::string leaf = exact.filename().string();
  for (const auto& entry : std::filesystem::directory_iterator(parent, ec)) {
    if (EqualIgnoringCase(entry.path().filename().string(), leaf) &&
        entry.is_regular_file(ec))
      return entry.path();
  }
  return {};
}

}  // namespace

Platform& Sys() {
  if (!installed) {
    std::fputs("internal error: no platform installed\n", stderr);
    std::abort();
  }
  return *installed;
}

void InstallPlatform(Platform* platform) { installed = platform; }

Platform::Platform()
    : videoMemory_(VideoMemorySize, 0),
      handler_(DefaultKeyboardHandler()),
      clockStart_(MonotonicNanoseconds()) {}

Platform::~Platform() {
  for (auto& [handle, file] : files_) std::fclose(file);
  for (auto& [block, size] : blocks_) std::free(block);
  if (installed == this) installed = nullptr;
}

void Platform::SetVideoMode(uint8_t mode) { videoMode_ = mode; }

void Platform::PresentVideoMemory() {
  ++presentedFrames_;
  Show();
  if (!dumpDir_.empty()) WriteDump();
  PumpEvents();
  if (demo_) DeliverDemoFrame(presentedFrames_);
}

void Platform::WriteDacIndex(uint8_t index) {
  dacIndex_ = index;
  dacComponent_ = 0;
}

void Platform::WriteDacData(uint8_t level) {
  DacColor& entry = dac_[dacIndex_];
  level &= 0x3F;
  if (dacComponent_ == 0) entry.red = level;
  else if (dacComponent_ == 1) entry.green = level;
  else entry.blue = level;
  if (++dacComponent_ == 3) {
    dacComponent_ = 0;
    ++dacIndex_;  // wraps from 255 to 0, as the index register does
  }
}

void Platform::QueueForConsole(uint8_t code) {
  if (code < 0x80 && code != 0xE0 && installed) ++installed->queuedKeys_;
}

KeyHandler Platform::DefaultKeyboardHandler() { return &Platform::QueueForConsole; }

KeyHandler Platform::SetKeyboardHandler(KeyHandler handler) {
  KeyHandler previous = handler_.exchange(handler);
  if (demo_ && !demoStarted_ && handler != DefaultKeyboardHandler()) {
    demoStarted_ = true;
    DeliverDemoFrame(0);
  }
  return previous;
}

void Platform::DeliverScanCode(uint8_t code) {
  KeyHandler handler = handler_.load();
  if (recording_ && handler != DefaultKeyboardHandler())
    recorded_.events.push_back({presentedFrames_, code});
  handler(code);
}

bool Platform::TakeQueuedKey() {
  int n = queuedKeys_.load();
  while (n > 0)
    if (queuedKeys_.compare_exchange_weak(n, n - 1)) return true;
  return false;
}

void Platform::SetDemo(KeyScript script) {
  // A script made in code may list its frames out of order; within a frame
  // the events keep theirs.
  std::stable_sort(script.events.begin(), script.events.end(),
                   [](const KeyEvent& a, const KeyEvent& b) { return a.frame < b.frame; });
  demoLastFrame_ = script.LastFrame();
  demoHasEsc_ = script.HasEscPress();
  demo_ = std::move(script);
  demoStarted_ = false;
  demoNext_ = 0;
}

void Platform::DeliverDemoFrame(uint32_t frame) {
  // Frames come in order, so a cursor finds each frame's events: a script of
  // any length plays in time proportional to its length.
  const std::vector<KeyEvent>& events = demo_->events;
  while (demoNext_ < events.size() && events[demoNext_].frame < frame) ++demoNext_;
  for (; demoNext_ < events.size() && events[demoNext_].frame == frame; ++demoNext_)
    DeliverScanCode(events[demoNext_].code);
  if (!demoHasEsc_ && frame == demoLastFrame_ + 1) DeliverScanCode(ScanEscPress);
}

void Platform::WriteDump() {
  char name[16];
  std::snprintf(name, sizeof name, "%06u.raw", static_cast<unsigned>(presentedFrames_));
  std::ofstream(dumpDir_ / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(videoMemory_.data()), VideoMemorySize);
  if (presentedFrames_ == 1) {
    std::ofstream dac(dumpDir_ / "palette.dac", std::ios::binary);
    for (const DacColor& c : dac_) {
      const char rgb[3] = {static_cast<char>(c.red), static_cast<char>(c.green),
                           static_cast<char>(c.blue)};
      dac.write(rgb, 3);
    }
  }
}

uint32_t Platform::ReadTicks() {
  uint64_t elapsed = MonotonicNanoseconds() - clockStart_;
  return static_cast<uint32_t>(static_cast<uint64_t>(
      std::floor(static_cast<long double>(elapsed) * TicksPerSecond / 1e9L)));
}

void Platform::ConsoleClear() {
  // A terminal gets its screen cleared; a file or pipe gets nothing to clean up after.
  if (isatty(STDOUT_FILENO)) ConsoleWrite("\x1b[2J\x1b[H");
}

int Platform::ConsoleWrite(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) return ErrorWriteFailed;
  return std::fflush(stdout) == 0 ? 0 : ErrorWriteFailed;
}

int Platform::ConsoleLine(std::string_view text) {
  int err = ConsoleWrite(text);
  return err ? err : ConsoleWrite("\n");
}

void Platform::ConsoleWaitKey() {
  // Headless: nobody to wait for; a press queued by the platform's own handler is consumed.
  PumpEvents();
  TakeQueuedKey();
}

void Platform::ReportError(std::string_view line) {
  std::fflush(stdout);
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

std::filesystem::path FindDataFile(const std::filesystem::path& dir, std::string_view name) {
  name = name.substr(0, 79);
  return name.empty() ? std::filesystem::path() : FindFile(dir, name);
}

int Platform::OpenFile(std::string_view name, int& handle) {
  std::filesystem::path path = FindDataFile(dataDir_, name);
  std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (!file) return ErrorFileNotFound;
  handle = nextHandle_++;
  files_[handle] = file;
  return 0;
}

int Platform::ReadFile(int handle, void* buffer, size_t count) {
  auto it = files_.find(handle);
  if (it == files_.end()) return ErrorReadPastEnd;
  return std::fread(buffer, 1, count, it->second) == count ? 0 : ErrorReadPastEnd;
}

int Platform::CloseFile(int handle) {
  auto it = files_.find(handle);
  if (it == files_.end()) return 0;
  std::fclose(it->second);
  files_.erase(it);
  return 0;
}

void* Platform::AllocateBlock(size_t size) {
  if (size == 0 || size > MaxBlockSize || size > memoryAvailable_) return nullptr;
  void* block = std::calloc(size, 1);
  if (!block) return nullptr;
  if (memoryAvailable_ != SIZE_MAX) memoryAvailable_ -= size;
  blocks_[block] = size;
  blockLog_.push_back({true, size});
  return block;
}

void Platform::ReleaseBlock(void* block, size_t size) {
  auto it = blocks_.find(block);
  if (it == blocks_.end()) return;
  if (memoryAvailable_ != SIZE_MAX) memoryAvailable_ += it->second;
  blockLog_.push_back({false, size});
  std::free(block);
  blocks_.erase(it);
}

std::string Platform::FirstArgument() const {
  if (args_.empty()) return {};
  return args_[0].substr(0, 255);
}

}  // namespace qvn
