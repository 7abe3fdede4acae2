// qvntool render: one frame from a given pose, on a data set, written as the
// raw page or as the PNG file a screenshot of that frame is.
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/quiet.h"
#include "platform/screenshot.h"
#include "shell/driver.h"
#include "tools/commands/commands.h"
#include "tools/commands/data_options.h"
#include "tools/commands/view_options.h"
#include "tools/formats/file_bytes.h"
#include "tools/frames/frame_setup.h"
#include "world/framebuffer.h"

namespace qvn::tool {

namespace {

struct RenderOptions {
  ViewOptions view;
  std::optional<std::filesystem::path> data;
  std::string output;
};

RenderOptions ParseRenderOptions(const Args& args) {
  RenderOptions o;
  OptionsSeen seen;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    seen.Note(a);
    if (TakeViewOption(args, i, o.view) || TakeDataOption(args, i, o.data)) continue;
    if (a == "-o") o.output = OptionValue(args, i);
    else throw UsageError{"unknown option " + Quoted(a)};
  }
  if (!o.view.pose) throw UsageError{"--at X,Y,ANGLE is required"};
  if (o.output.empty()) throw UsageError{"-o FILE is required"};
  if (!o.output.ends_with(".raw") && !o.output.ends_with(".png"))
    throw UsageError{"FILE must end in .raw or .png, not " + Quoted(o.output)};
  return o;
}

}  // namespace

int Render(const Args& args) {
  const RenderOptions o = ParseRenderOptions(args);
  QuietPlatform platform;
  const std::filesystem::path data = ToolDataDirectory(o.data);
  platform.SetDataDirectory(data);
  InstallPlatform(&platform);
  // A missing data file stops with its error report and the hint; a short one with its own.
  OnDataSet(data, [&] { StartUpForFrames(o.view.ice); });
  DrawFrame(o.view.pose->x, o.view.pose->y, o.view.pose->angle, o.view.floor);
  if (o.output.ends_with(".raw")) {
    WriteFileBytes(o.output, FrameBuffer, PageSize);
  } else {
    // The page as the frame loop copies it to video memory, so that this is
    // byte for byte what F12 saves of that frame in the window and the page.
    WriteFileBytes(o.output, ScreenPng(FrameBuffer, platform.DacTable()));
  }
  return 0;
}

}  // namespace qvn::tool
