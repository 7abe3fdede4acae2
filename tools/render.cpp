// qvntool render: one frame from a given pose, on the data files of the
// current directory, written as the raw page or as a PNG through the palette.
#include <string>

#include "platform/platform.h"
#include "platform/quiet.h"
#include "shell/driver.h"
#include "tools/commands.h"
#include "tools/file_bytes.h"
#include "tools/frame_picture.h"
#include "tools/frame_setup.h"
#include "tools/png_image.h"
#include "world/framebuffer.h"

namespace qvn::tool {

namespace {

struct RenderOptions {
  Pose pose{};
  bool floor = true, ice = false;
  std::string output;
};

RenderOptions ParseRenderOptions(const Args& args) {
  RenderOptions o;
  bool posed = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& { return OptionValue(args, i); };
    if (a == "--at") {
      o.pose = ParsePose(value());
      posed = true;
    } else if (a == "-o") o.output = value();
    else if (a == "--nofloor") o.floor = false;
    else if (a == "--ice") o.ice = true;
    else throw UsageError{"unknown option '" + a + "'"};
  }
  if (!posed) throw UsageError{"--at X,Y,ANGLE is required"};
  if (o.output.empty()) throw UsageError{"-o FILE is required"};
  if (!EndsWith(o.output, ".raw") && !EndsWith(o.output, ".png"))
    throw UsageError{"FILE must end in .raw or .png, not '" + o.output + "'"};
  return o;
}

}  // namespace

int Render(const Args& args) {
  const RenderOptions o = ParseRenderOptions(args);
  QuietPlatform platform;
  InstallPlatform(&platform);
  // A missing or short data file stops with its error report.
  StartUpForFrames(o.ice);
  DrawFrame(o.pose.x, o.pose.y, o.pose.angle, o.floor);
  if (EndsWith(o.output, ".raw")) {
    WriteFileBytes(o.output, FrameBuffer, PageSize);
  } else {
    WritePng(o.output, PageThroughColourRegisters(FrameBuffer, platform));
  }
  return 0;
}

}  // namespace qvn::tool
