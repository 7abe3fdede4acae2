#include "platform/platform.h"

#include "platform/run_error.h"
#include "platform/standard_output.h"
#include "platform/stop_signals.h"
#include "text/escaped.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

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

// Paths are wide strings on Windows, where the narrow fopen would lose every
// character outside the code page.
std::FILE* OpenForReading(const std::filesystem::path& path) {
#ifdef _WIN32
  return _wfopen(path.c_str(), L"rb");
#else
  return std::fopen(path.c_str(), "rb");
#endif
}

// Why FindDataFile found nothing for `name`: empty when nothing is there,
// otherwise what is in the way.
std::string WhyNoDataFile(const std::filesystem::path& dir, std::string_view name) {
  name = name.substr(0, 79);
  if (name.empty()) return "";
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(dir / std::string(name), ec);
  if (status.type() == std::filesystem::file_type::directory) return "is a directory";
  if (std::filesystem::exists(status)) return "is not a regular file";
  if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
    return ErrorCodeText(ec);
  return "";
}

// Writes `size` bytes as `file`, checked through to the close; a file that
// could not be written whole is removed. 0 or the errno of the failure.
int WriteWholeFile(const std::filesystem::path& file, const void* data, size_t size) {
  errno = 0;
#ifdef _WIN32
  std::FILE* out = _wfopen(file.c_str(), L"wb");
#else
  std::FILE* out = std::fopen(file.c_str(), "wb");
#endif
  if (!out) return errno ? errno : EIO;
  int error = std::fwrite(data, 1, size, out) == size ? 0 : (errno ? errno : EIO);
  if (std::fclose(out) != 0 && !error) error = errno ? errno : EIO;
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
  return error;
}

}  // namespace

std::filesystem::path FindDataFile(const std::filesystem::path& dir, std::string_view name) {
  name = name.substr(0, 79);
  if (name.empty()) return {};
  std::filesystem::path exact = dir / std::filesystem::path(std::string(name));
  std::error_code ec;
  if (std::filesystem::is_regular_file(exact, ec)) return exact;
  const std::string leaf = exact.filename().string();
  // Stepping with an error code: a directory that cannot be read finds nothing.
  for (std::filesystem::directory_iterator it(exact.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    if (EqualIgnoringCase(it->path().filename().string(), leaf) && it->is_regular_file(ec))
      return it->path();
  }
  return {};
}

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

void Platform::SetVideoMode(uint8_t mode) {
  if (mode == VideoModeGraphics) StopIfAsked(false);
  videoMode_ = mode;
}

void Platform::PresentVideoMemory() {
  ++presentedFrames_;
  Show();
  if (!dumpDir_.empty()) WriteDump();
  PumpEvents();
  if (demo_) DeliverDemoFrame(presentedFrames_);
  if (!stopEndedPlay_ && StopAsked()) EndPlayWithEsc();
}

void Platform::EndPlayWithEsc() {
  // Play ends the way the program knows, with the statistics.
  stopEndedPlay_ = true;
  DeliverScanCode(ScanEscPress);
  DeliverScanCode(ScanEscPress | 0x80);
}

void Platform::RequestStop(int code, std::string report) {
  if (!StopAsked()) stop_ = Stop{code, std::move(report)};
}

void Platform::StopAtOnce(int code, std::string report) {
  RequestStop(code, std::move(report));
  if (presentedFrames_ > 0 && !stopEndedPlay_ && handler_.load() != DefaultKeyboardHandler())
    EndPlayWithEsc();
}

bool Platform::StopAsked() {
  if (!stop_)
    if (const int sig = CaughtStopSignal()) stop_ = Stop{128 + sig, ""};
  return stop_.has_value();
}

void Platform::StopIfAsked(bool waiting) {
  if ((waiting || presentedFrames_ == 0) && StopAsked()) throw ProgramError(stop_->code, stop_->report);
}

void Platform::WriteDacIndex(uint8_t index) {
  dacIndex_ = index;
  dacComponent_ = 0;
}

void Platform::WriteDacData(uint8_t level) {
  DacColor& entry = dac_[dacIndex_];
  ++dacWrites_;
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
  if (seam_) seam_->HandlerChanged(handler);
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
  if (dumpFailed_) return;
  char name[16];
  std::snprintf(name, sizeof name, "%06u.raw", static_cast<unsigned>(presentedFrames_));
  std::filesystem::path file = dumpDir_ / name;
  int error = WriteWholeFile(file, videoMemory_.data(), VideoMemorySize);
  if (!error && presentedFrames_ == 1) {
    std::array<uint8_t, 768> rgb;
    for (size_t i = 0; i < dac_.size(); ++i) {
      rgb[3 * i] = dac_[i].red;
      rgb[3 * i + 1] = dac_[i].green;
      rgb[3 * i + 2] = dac_[i].blue;
    }
    file = dumpDir_ / "palette.dac";
    error = WriteWholeFile(file, rgb.data(), rgb.size());
  }
  if (!error) return;
  dumpFailed_ = true;
  StopAtOnce(ErrorOutputFailed, EscapedPath(file.string()) + ": cannot write: " + ErrnoText(error));
}

uint32_t TicksIn(uint64_t nanoseconds) {
  // 18.2 ticks a second is 182 in ten seconds: whole ten-second spans first,
  // so that nothing overflows, then the rest, rounded down.
  static_assert(TicksPerSecond * 10 == 182);
  constexpr uint64_t TenSeconds = 10'000'000'000;
  return static_cast<uint32_t>(nanoseconds / TenSeconds * 182 +
                               nanoseconds % TenSeconds * 182 / TenSeconds);
}

uint32_t Platform::ReadTicks() {
  return seam_ ? seam_->ReadTicks() : TicksIn(MonotonicNanoseconds() - clockStart_);
}

void Platform::ConsoleClear() {
  // A terminal gets its screen cleared; a file or pipe gets nothing to clean up after.
  if (isatty(STDOUT_FILENO)) ConsoleWrite("\x1b[2J\x1b[H");
}

int Platform::ConsoleWrite(std::string_view text) {
  StopIfAsked(false);
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
    return 0;
  // A terminal that hung up fails the write: the hang-up is the news.
  StopIfAsked(true);
  // Reported here, with its own number: nothing is left for the check at exit.
  ForgetStandardOutputFailure();
  return ErrorWriteFailed;
}

int Platform::ConsoleLine(std::string_view text) {
  int err = ConsoleWrite(text);
  return err ? err : ConsoleWrite("\n");
}

void Platform::ConsoleWaitKey() {
  // Headless: nobody to wait for; a press queued by the platform's own handler is consumed.
  StopIfAsked(true);
  PumpEvents();
  TakeQueuedKey();
}

void Platform::ReportError(std::string_view line) {
  std::fflush(stdout);
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

int Platform::OpenFile(std::string_view name, int& handle) {
  StopIfAsked(false);
  fileFailure_.clear();
  std::filesystem::path path = FindDataFile(dataDir_, name);
  std::FILE* file = nullptr;
  if (path.empty()) {
    fileFailure_ = WhyNoDataFile(dataDir_, name);
  } else {
    errno = 0;
    file = OpenForReading(path);
    if (!file && errno != ENOENT) fileFailure_ = errno ? ErrnoText(errno) : "cannot be opened";
  }
  int result = ErrorFileNotFound;
  if (file) {
    handle = nextHandle_++;
    files_[handle] = file;
    result = 0;
  }
  if (seam_) seam_->FileOpened(name, result);
  return result;
}

int Platform::ReadFile(int handle, void* buffer, size_t count) {
  StopIfAsked(false);
  fileFailure_.clear();
  auto it = files_.find(handle);
  int result = ErrorReadPastEnd;
  if (it != files_.end()) {
    errno = 0;
    if (std::fread(buffer, 1, count, it->second) == count) result = 0;
    else if (std::ferror(it->second) && errno) fileFailure_ = ErrnoText(errno);
  }
  if (seam_) seam_->FileRead(count, result);
  return result;
}

int Platform::CloseFile(int handle) {
  auto it = files_.find(handle);
  if (it != files_.end()) {
    std::fclose(it->second);
    files_.erase(it);
  }
  if (seam_) seam_->FileClosed(0);
  return 0;
}

void* Platform::AllocateBlock(size_t size) {
  StopIfAsked(false);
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
