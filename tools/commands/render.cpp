// qvntool render: one frame from a given pose, on the data files of the
// current directory, written as the raw page or as a PNG through the palette.
#include <string>

#include "platform/platform.h"
#include "platform/quiet.h"
#include "shell/driver.h"
#include "tools/commands/commands.h"
#include "tools/commands/view_options.h"
#include "tools/formats/file_bytes.h"
#include "tools/frames/frame_setup.h"
#include "tools/pictures/frame_picture.h"
#include "tools/pictures/png_image.h"
#include "world/framebuffer.h"

namespace qvn::tool {

namespace {

struct RenderOptions {
  ViewOptions view;
  std::string output;
};

RenderOptions ParseRenderOptions(const Args& args) {
  RenderOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (TakeViewOption(args, i, o.view)) continue;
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
  InstallPlatform(&platform);
  // A missing or short data file stops with its error report.
  StartUpForFrames(o.view.ice);
  DrawFrame(o.view.pose->x, o.view.pose->y, o.view.pose->angle, o.view.floor);
  if (o.output.ends_with(".raw")) {
    WriteFileBytes(o.output, FrameBuffer, PageSize);
  } else {
    WritePng(o.output, PageThroughColourRegisters(FrameBuffer, platform));
  }
  return 0;
}

}  // namespace qvn::tool
