// qvntool icon: the program's icon, drawn by the engine: the view from the
// start of a data set's level, a square from the middle of the view window,
// scaled to the size asked for by averaging the pixels each icon pixel covers.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "platform/quiet.h"
#include "shell/driver.h"
#include "tools/commands/commands.h"
#include "tools/commands/data_options.h"
#include "tools/frames/frame_setup.h"
#include "tools/pictures/frame_picture.h"
#include "world/framebuffer.h"

namespace qvn::tool {

namespace {

struct Crop {
  int left, top, side;
};

// The share of source pixel i (of `from` across) that destination pixel o (of `to`) covers.
double Overlap(int o, int i, int from, int to) {
  const double start = static_cast<double>(o) * from / to, end = static_cast<double>(o + 1) * from / to;
  return std::max(0.0, std::min(end, i + 1.0) - std::max(start, static_cast<double>(i)));
}

RgbImage ScaledSquare(const RgbImage& frame, Crop crop, int size) {
  RgbImage icon{size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 3)};
  for (int oy = 0; oy < size; ++oy) {
    for (int ox = 0; ox < size; ++ox) {
      double sum[3] = {0, 0, 0}, weight = 0;
      for (int iy = oy * crop.side / size; iy <= std::min(crop.side - 1, (oy + 1) * crop.side / size); ++iy) {
        const double wy = Overlap(oy, iy, crop.side, size);
        for (int ix = ox * crop.side / size; ix <= std::min(crop.side - 1, (ox + 1) * crop.side / size); ++ix) {
          const double w = wy * Overlap(ox, ix, crop.side, size);
          if (w == 0) continue;
          const uint8_t* p = &frame.rgb[3 * ((crop.top + iy) * frame.width + crop.left + ix)];
          for (int c = 0; c < 3; ++c) sum[c] += w * p[c];
          weight += w;
        }
      }
      for (int c = 0; c < 3; ++c)
        icon.rgb[3 * (oy * size + ox) + c] = static_cast<uint8_t>(std::nearbyint(sum[c] / weight));
    }
  }
  return icon;
}

}  // namespace

int Icon(const Args& args) {
  int size = 0;
  std::string output;
  std::optional<std::filesystem::path> named;
  OptionsSeen seen;
  for (size_t i = 0; i < args.size(); ++i) {
    seen.Note(args[i]);
    if (TakeDataOption(args, i, named)) continue;
    if (args[i] == "--size") size = ParseNumber(OptionValue(args, i, "a size"), 16, 512, "the size");
    else if (args[i] == "-o") output = OptionValue(args, i, "a file");
    else throw UsageError{"unknown option " + Quoted(args[i])};
  }
  if (size == 0) throw UsageError{"--size N is required"};
  if (output.empty()) throw UsageError{"-o FILE.png is required"};
  if (!output.ends_with(".png")) throw UsageError{"FILE must end in .png, not " + Quoted(output)};

  QuietPlatform platform;
  const std::filesystem::path data = ToolDataDirectory(named);
  platform.SetDataDirectory(data);
  InstallPlatform(&platform);
  const Pose start = OnDataSet(data, [] { return StartUpForFrames(false); });
  DrawFrame(start.x, start.y, start.angle, true);
  const int viewWidth = ViewWindow.right - ViewWindow.left + 1;
  const int viewHeight = ViewWindow.bottom - ViewWindow.top + 1;
  const Crop square{ViewWindow.left + (viewWidth - viewHeight) / 2, ViewWindow.top, viewHeight};
  WritePng(output, ScaledSquare(PageThroughColourRegisters(FrameBuffer, platform), square, size));
  return 0;
}

}  // namespace qvn::tool
