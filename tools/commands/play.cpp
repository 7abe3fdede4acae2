// qvntool play: the real program, in a window or headless, with key scripts
// played in, recorded, frames dumped and every pass traced.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "platform/headless.h"
#include "platform/run_error.h"
#include "platform/stop_signals.h"
#include "shell/driver.h"
#include "shell/install_location.h"
#include "shell/overlay_source.h"
#include "shell/play_settings.h"
#include "shell/program_usage.h"
#include "tools/commands/commands.h"
#include "tools/commands/play_options.h"
#include "tools/commands/window_factory.h"
#include "tools/formats/file_bytes.h"
#include "tools/formats/growing_file.h"
#include "tools/formats/key_script_file.h"
#include "tools/formats/trace.h"

namespace qvn::tool {

WindowFactory MakeWindow = nullptr;

namespace {

// Room on the disk taken ahead of the recording, thousands of lines of keys:
// enough to take every key press to the end of a run that something else
// (the frame dumps) ended by filling the disk.
constexpr size_t RecordingReserve = 64 * 1024;

// `what` of `file` opened for play, or the one line of why not.
std::unique_ptr<GrowingFile> OpenOutput(const std::string& file, GrowingFile::Placing placing, const char* what,
                                        size_t reserve = 0) {
  try {
    return std::make_unique<GrowingFile>(file, placing, reserve);
  } catch (const FileError& e) {
    throw std::runtime_error(EscapedPath(file) + ": cannot write " + what + ": " + e.why);
  }
}

// The directory of the frame dumps, there and writable before anything runs.
void PrepareDumpDirectory(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::error_code kind;
  if (std::filesystem::exists(dir, kind) && !std::filesystem::is_directory(dir, kind))
    throw std::runtime_error(EscapedPath(dir) + ": is not a directory");
  if (ec) throw std::runtime_error(EscapedPath(dir) + ": cannot make the directory: " + ErrorCodeText(ec));
  if (access(dir.c_str(), W_OK | X_OK) != 0)
    throw std::runtime_error(EscapedPath(dir) + ": cannot write the frames: " + ErrnoText(errno));
}

// The key events of a run, written as they come: after every pass, and once
// more after the run for the last ones.
class Recording {
 public:
  Recording(const std::string& file, const Platform& platform)
      : file_(file),
        platform_(platform),
        out_(OpenOutput(file, GrowingFile::Placing::WhenFinished, "the recording", RecordingReserve)) {
    if (int error = out_->Append(KeyScriptHeader()))
      throw std::runtime_error(EscapedPath(file) + ": cannot write the recording: " + ErrnoText(error));
  }

  // Writes the events since the last time: 0 or the errno of a failed
  // write, after which the recording is lost.
  int Flush() {
    const std::vector<KeyEvent>& events = platform_.Recorded().events;
    if (written_ == events.size()) return 0;
    const int error = out_->Append(FormatKeyEvents(events, written_));
    written_ = events.size();
    return error;
  }
  // ENOSPC once the disk is full: the run has to end, and the room taken
  // ahead still holds what it writes until then.
  int RoomError() const { return out_->RoomError(); }
  int Finish() { return out_->Finish(); }
  std::string Failure(int error) const {
    return EscapedPath(file_) + ": cannot write the recording: " + ErrnoText(error);
  }

 private:
  std::string file_;
  const Platform& platform_;
  std::unique_ptr<GrowingFile> out_;
  size_t written_ = 0;
};

}  // namespace

int Play(const Args& args) {
  PlayOptions o = ParsePlayOptions(args);
  // Everything that can be wrong with the options is found before anything
  // runs; a settings file that cannot be used is a ConfigError.
  const PlaySettings settings = ResolvePlaySettings(o.platform);
  // SIGINT, SIGTERM and SIGHUP end the run as they end qvntut8's, headless or
  // not; from here on, so that the outputs below are finished on the way out.
  CatchStopSignals();
  KeyScript demo;
  if (!o.demo.empty()) demo = LoadKeyScript(o.demo);
  if (!o.headless && !MakeWindow)
    throw UsageError{"this qvntool was built without a window; play with --headless"};
  std::unique_ptr<Platform> platform;
  if (o.headless) platform = std::make_unique<HeadlessPlatform>();
  else platform = MakeWindow({settings.fullscreen, settings.screenshotDirectory});
  platform->SetArguments(o.programArgs);
  platform->SetFramePace(settings.pace);
  platform->SetBindings(settings.bindings);
  platform->SetOverlaySource(&DescribeFrameForOverlay);
  platform->SetDataDirectory(ChooseDataDirectory(settings.dataDirectory, ExecutableDirectory()));
  // Headless play always follows a script: without one it ends after a frame.
  if (o.headless || !o.demo.empty()) platform->SetDemo(demo);
  if (!o.dump.empty()) platform->SetDumpDirectory(o.dump);
  platform->SetRecording(!o.record.empty());
  // The outputs, in the order that leaves nothing changed by a refusal: the
  // recording is a temporary file until the run ends (one already there
  // keeps its content until the new one is whole), the trace starts empty.
  std::optional<Recording> recording;
  if (!o.record.empty()) recording.emplace(o.record, *platform);
  if (!o.dump.empty()) PrepareDumpDirectory(o.dump);
  std::unique_ptr<GrowingFile> trace;
  if (!o.trace.empty()) trace = OpenOutput(o.trace, GrowingFile::Placing::InPlace, "the trace");
  InstallPlatform(platform.get());

  ResetProgramState();
  // A file that cannot be written ends play at once, as Esc does; the run's
  // report names it, after the statistics.
  bool traceFailed = false, recordingStopped = false, recordingLost = false;
  RunHooks hooks;
  if (o.start) hooks.start = StartPose{static_cast<uint16_t>(o.start->x), static_cast<uint16_t>(o.start->y), o.start->angle};
  hooks.afterPass = [&] {
    if (trace && !traceFailed) {
      if (int error = trace->Append(TraceLine() + "\n")) {
        traceFailed = true;
        Sys().StopAtOnce(ErrorOutputFailed, EscapedPath(o.trace) + ": cannot write the trace: " + ErrnoText(error));
      }
    }
    if (recording && !recordingLost) {
      if (int error = recording->Flush()) {
        recordingLost = true;
        Sys().StopAtOnce(ErrorOutputFailed, recording->Failure(error) + " (the recording is lost)");
      } else if (!recordingStopped && recording->RoomError()) {
        recordingStopped = true;
        Sys().StopAtOnce(ErrorOutputFailed, recording->Failure(recording->RoomError()));
      }
    }
  };
  int code = RunProgram(hooks);
  if (code == ErrorFileNotFound && platform->FileFailureReason().empty())
    platform->ReportError(MissingDataHint(platform->DataDirectory()));

  if (trace && !traceFailed) {
    if (int error = trace->Finish()) {
      platform->ReportError(EscapedPath(o.trace) + ": cannot write the trace: " + ErrnoText(error));
      if (code == 0) code = ErrorOutputFailed;
    }
  }
  // Every key press up to the end, whatever ended the run, or nothing: the
  // room taken ahead holds the last ones even on a disk that filled meanwhile.
  // A run that ended before its first frame has nothing to replay, and a
  // recording already there is worth more than none.
  if (recording && !recordingLost && platform->PresentedFrames() > 0) {
    int error = recording->Flush();
    if (!error) error = recording->Finish();
    if (error) {
      platform->ReportError(recording->Failure(error) + " (the recording is lost)");
      // A run whose recording was lost did not do what was asked.
      if (code == 0) code = ErrorOutputFailed;
    }
  }
  return code;
}

}  // namespace qvn::tool
