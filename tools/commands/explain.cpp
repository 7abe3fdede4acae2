// qvntool explain: a picture of how one frame is made, or its records as
// JSON, from a pose or from a frame of a key script played headless.
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "control/player.h"
#include "platform/quiet.h"
#include "shell/driver.h"
#include "shell/program_usage.h"
#include "tools/commands/commands.h"
#include "tools/commands/data_options.h"
#include "tools/commands/view_options.h"
#include "tools/explain/explain_picture.h"
#include "tools/explain/explanation_json.h"
#include "tools/explain/frame_explanation.h"
#include "tools/explain/frame_record.h"
#include "tools/formats/file_bytes.h"
#include "tools/formats/key_script_file.h"
#include "tools/frames/frame_setup.h"
#include "tools/pictures/png_image.h"

namespace qvn::tool {

namespace {

struct ExplainOptions {
  ViewOptions view;
  std::optional<std::filesystem::path> data;
  std::string keys;
  int frame = 0;
  ColumnRange columns;
  bool json = false;
  std::string output;  // with --json, none or "-" for standard output
};

ColumnRange ParseColumns(const std::string& text) {
  const size_t dash = text.find('-');
  const int last = ViewColumns - 1;
  ColumnRange range;
  if (dash == std::string::npos) {
    range.first = range.last = ParseNumber(text, 0, last, "--columns");
    return range;
  }
  range.first = ParseNumber(text.substr(0, dash), 0, last, "the first of --columns A-B");
  range.last = ParseNumber(text.substr(dash + 1), 0, last, "the last of --columns A-B");
  if (range.first > range.last)
    throw UsageError{"--columns A-B needs A no greater than B, not " + Quoted(text)};
  return range;
}

ExplainOptions ParseExplainOptions(const Args& args) {
  ExplainOptions o;
  OptionsSeen seen;
  bool framed = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& { return OptionValue(args, i); };
    seen.Note(a);
    if (TakeViewOption(args, i, o.view) || TakeDataOption(args, i, o.data)) continue;
    if (a == "--trace") o.keys = OptionValue(args, i, "a key script");
    else if (a == "--frame") {
      o.frame = ParseNumber(value(), 1, 1 << 30, "--frame");
      framed = true;
    } else if (a == "--columns") o.columns = ParseColumns(value());
    else if (a == "--json") o.json = true;
    else if (a == "-o") o.output = OptionValue(args, i, "a file name");
    else throw UsageError{"unknown option " + Quoted(a)};
  }
  const bool traced = !o.keys.empty();
  if (o.view.pose && traced) throw UsageError{"give either --at or --trace, not both"};
  if (!o.view.pose && !traced) throw UsageError{"--at X,Y,ANGLE or --trace KEYS --frame N is required"};
  if (traced != framed) throw UsageError{"--trace KEYS and --frame N go together"};
  // In a played frame the script's I key decides the floor.
  if (traced && o.view.ice) throw UsageError{"--ice is for --at; a key script toggles the ice itself"};
  if (o.json) return o;
  if (o.output.empty()) throw UsageError{"-o FILE.png is required"};
  if (!o.output.ends_with(".png")) throw UsageError{"FILE must end in .png, not " + Quoted(o.output)};
  return o;
}

// What is kept of the frame: its picture's records, or its explanation.
struct Caught {
  FrameRecord record;
  FrameExplanation explanation;
};

// Right after the frame is drawn, while the engine still holds its state.
Caught Catch(const Pose& pose, bool floor, const ExplainOptions& o) {
  Caught caught;
  if (o.json) {
    caught.explanation =
        ExplainFrame(pose.x, pose.y, pose.angle, floor, o.columns.first, o.columns.last);
    caught.explanation.frame = o.frame;
  } else {
    caught.record = RecordFrame(pose, floor);
    caught.record.frame = o.frame;
  }
  return caught;
}

Caught PosedFrame(const ExplainOptions& o, const std::filesystem::path& data) {
  QuietPlatform platform;
  platform.SetDataDirectory(data);
  InstallPlatform(&platform);
  OnDataSet(data, [&] { StartUpForFrames(o.view.ice); });
  DrawFrame(o.view.pose->x, o.view.pose->y, o.view.pose->angle, o.view.floor);
  return Catch(*o.view.pose, o.view.floor, o);
}

// Headless play that keeps quiet and copies the records of one frame when it
// is presented: at that moment the frame has been drawn and copied, and
// neither the doors nor the player have moved on yet, so the pose and the
// door table are the ones the frame was drawn from.
class FrameCatcher final : public Platform {
 public:
  explicit FrameCatcher(const ExplainOptions& o) : o_(o) {}
  int ConsoleWrite(std::string_view) override { return 0; }
  std::optional<Caught> caught;

 protected:
  void Show() override {
    if (PresentedFrames() != static_cast<uint32_t>(o_.frame)) return;
    caught = Catch(Pose{static_cast<int16_t>(PlayerX), static_cast<int16_t>(PlayerY), PlayerAngle},
                   FloorEnabled, o_);
  }

 private:
  const ExplainOptions& o_;
};

// The program's exit code when it failed, after its own error report.
int PlayedFrame(const ExplainOptions& o, const std::filesystem::path& data, Caught& caught) {
  KeyScript script = LoadKeyScript(o.keys);
  FrameCatcher platform(o);
  platform.SetDataDirectory(data);
  platform.SetArguments(o.view.floor ? Args{} : Args{"-nofloor"});
  platform.SetDemo(script);
  InstallPlatform(&platform);
  ResetProgramState();
  const int code = RunProgram();
  if (code == ErrorFileNotFound && platform.FileFailureReason().empty()) platform.ReportError(MissingDataHint(data));
  if (code != 0) return code;
  if (!platform.caught)
    throw std::runtime_error(EscapedPath(o.keys) + ": the run ends after frame " +
                             std::to_string(platform.PresentedFrames()) + ", before frame " +
                             std::to_string(o.frame));
  caught = std::move(*platform.caught);
  return 0;
}

void WriteStandardOutput(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    throw std::runtime_error("standard output: write failed");
}

}  // namespace

int Explain(const Args& args) {
  const ExplainOptions o = ParseExplainOptions(args);
  const std::filesystem::path data = ToolDataDirectory(o.data);
  Caught caught;
  if (o.view.pose) {
    caught = PosedFrame(o, data);
  } else if (int code = PlayedFrame(o, data, caught)) {
    return code;
  }
  if (!o.json) {
    WritePng(o.output, DrawExplainPicture(caught.record, o.columns));
    return 0;
  }
  const std::string json = ExplanationJson(caught.explanation);
  if (o.output.empty() || o.output == "-") WriteStandardOutput(json);
  else WriteFileText(o.output, json);
  return 0;
}

}  // namespace qvn::tool
