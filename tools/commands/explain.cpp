// qvntool explain: a picture of how one frame is made, from a pose or from a
// frame of a key script played headless.
#include <optional>
#include <string>

#include "control/player.h"
#include "platform/quiet.h"
#include "shell/driver.h"
#include "tools/commands/commands.h"
#include "tools/commands/view_options.h"
#include "tools/explain/explain_picture.h"
#include "tools/explain/frame_record.h"
#include "tools/formats/key_script_file.h"
#include "tools/frames/frame_setup.h"
#include "tools/pictures/png_image.h"

namespace qvn::tool {

namespace {

struct ExplainOptions {
  ViewOptions view;
  std::string keys;
  int frame = 0;
  ColumnRange columns;
  std::string output;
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
  bool framed = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& { return OptionValue(args, i); };
    if (TakeViewOption(args, i, o.view)) continue;
    if (a == "--trace") o.keys = OptionValue(args, i, "a key script");
    else if (a == "--frame") {
      o.frame = ParseNumber(value(), 1, 1 << 30, "--frame");
      framed = true;
    } else if (a == "--columns") o.columns = ParseColumns(value());
    else if (a == "-o") o.output = OptionValue(args, i, "a file name");
    else throw UsageError{"unknown option " + Quoted(a)};
  }
  const bool traced = !o.keys.empty();
  if (o.view.pose && traced) throw UsageError{"give either --at or --trace, not both"};
  if (!o.view.pose && !traced) throw UsageError{"--at X,Y,ANGLE or --trace KEYS --frame N is required"};
  if (traced != framed) throw UsageError{"--trace KEYS and --frame N go together"};
  // In a played frame the script's I key decides the floor.
  if (traced && o.view.ice) throw UsageError{"--ice is for --at; a key script toggles the ice itself"};
  if (o.output.empty()) throw UsageError{"-o FILE.png is required"};
  if (!o.output.ends_with(".png")) throw UsageError{"FILE must end in .png, not " + Quoted(o.output)};
  return o;
}

FrameRecord PosedFrame(const ExplainOptions& o) {
  QuietPlatform platform;
  InstallPlatform(&platform);
  StartUpForFrames(o.view.ice);
  DrawFrame(o.view.pose->x, o.view.pose->y, o.view.pose->angle, o.view.floor);
  return RecordFrame(*o.view.pose, o.view.floor);
}

// Headless play that keeps quiet and copies the records of one frame when it
// is presented: at that moment the frame has been drawn and copied, and
// neither the doors nor the player have moved on yet, so the pose and the
// door table are the ones the frame was drawn from.
class FrameCatcher final : public Platform {
 public:
  explicit FrameCatcher(int frame) : frame_(frame) {}
  int ConsoleWrite(std::string_view) override { return 0; }
  std::optional<FrameRecord> caught;

 protected:
  void Show() override {
    if (PresentedFrames() != static_cast<uint32_t>(frame_)) return;
    caught = RecordFrame(Pose{static_cast<int16_t>(PlayerX), static_cast<int16_t>(PlayerY), PlayerAngle},
                         FloorEnabled);
    caught->frame = frame_;
  }

 private:
  int frame_;
};

// The program's exit code when it failed, after its own error report.
int PlayedFrame(const ExplainOptions& o, FrameRecord& record) {
  KeyScript script = LoadKeyScript(o.keys);
  FrameCatcher platform(o.frame);
  platform.SetArguments(o.view.floor ? Args{} : Args{"-nofloor"});
  platform.SetDemo(script);
  InstallPlatform(&platform);
  ResetProgramState();
  const int code = RunProgram();
  if (code != 0) return code;
  if (!platform.caught)
    throw std::runtime_error(EscapedPath(o.keys) + ": the run ends after frame " +
                             std::to_string(platform.PresentedFrames()) + ", before frame " +
                             std::to_string(o.frame));
  record = std::move(*platform.caught);
  return 0;
}

}  // namespace

int Explain(const Args& args) {
  const ExplainOptions o = ParseExplainOptions(args);
  FrameRecord record;
  if (o.view.pose) {
    record = PosedFrame(o);
  } else if (int code = PlayedFrame(o, record)) {
    return code;
  }
  WritePng(o.output, DrawExplainPicture(record, o.columns));
  return 0;
}

}  // namespace qvn::tool
