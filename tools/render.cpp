// qvntool render: one frame from a given pose, on the data files of the
// current directory, written as the raw page or as a PNG through the palette.
#include <charconv>
#include <fstream>
#include <string>

#include "control/door_table.h"
#include "control/keyboard.h"
#include "platform/platform.h"
#include "raycast/viewcast.h"
#include "render/floor.h"
#include "render/walls.h"
#include "shell/driver.h"
#include "shell/framebuffer.h"
#include "shell/level.h"
#include "tables/angles.h"
#include "tables/tables.h"
#include "tools/commands.h"
#include "tools/png_image.h"

namespace qvn::tool {

namespace {

struct RenderOptions {
  int x = -1, y = -1, angle = -1;
  bool floor = true, ice = false;
  std::string output;
};

// No window and no console: the tables' progress lines are not the tool's output.
class QuietPlatform final : public Platform {
 public:
  int ConsoleWrite(std::string_view) override { return 0; }
};

int ParseNumber(const std::string& text, int low, int high, const std::string& what) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || p != end || text.empty() || value < low || value > high)
    throw UsageError{what + " must be a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not '" + text + "'"};
  return value;
}

void ParsePose(const std::string& text, RenderOptions& o) {
  const size_t a = text.find(','), b = text.find(',', a == std::string::npos ? a : a + 1);
  if (a == std::string::npos || b == std::string::npos)
    throw UsageError{"--at needs X,Y,ANGLE, not '" + text + "'"};
  // A viewpoint inside the map, world units; an angle of the turn, 0..1302.
  o.x = ParseNumber(text.substr(0, a), 0, 6399, "X");
  o.y = ParseNumber(text.substr(a + 1, b - a - 1), 0, 6399, "Y");
  o.angle = ParseNumber(text.substr(b + 1), 0, 1302, "ANGLE");
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

RenderOptions ParseRenderOptions(const Args& args) {
  RenderOptions o;
  bool posed = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError{a + " needs a value"};
      return args[++i];
    };
    if (a == "--at") {
      ParsePose(value(), o);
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

void WriteRaw(const std::string& file, const uint8_t* page) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(page), PageSize);
  out.close();
  if (!out) throw std::runtime_error(file + ": cannot write the page");
}

// Start-up as the program does it, without the keyboard and the video mode.
void Render(const RenderOptions& o) {
  ResetProgramState();
  InitAngleConstants();
  BuildTables();
  LoadLevel();
  LoadGraphicsData();
  DoorCount = 0;
  FloorTexture = o.ice ? FloorSlotIcy : FloorSlotNormal;

  const int16_t x = static_cast<int16_t>(o.x), y = static_cast<int16_t>(o.y);
  const int16_t angle = static_cast<int16_t>(o.angle);
  CastView(x, y, angle);
  if (o.floor) DrawFloorCeiling(x, y, angle);
  else FillFloorCeilingFlat();
  DrawWalls();
}

}  // namespace

int Render(const Args& args) {
  const RenderOptions o = ParseRenderOptions(args);
  QuietPlatform platform;
  InstallPlatform(&platform);
  struct Uninstall {
    ~Uninstall() { InstallPlatform(nullptr); }
  } uninstall;
  Render(o);  // a missing or short data file stops with its error report
  if (EndsWith(o.output, ".raw")) {
    WriteRaw(o.output, FrameBuffer);
  } else {
    uint8_t dac[768];
    for (int i = 0; i < 256; ++i) {
      const DacColor colour = platform.Dac(static_cast<uint8_t>(i));
      dac[3 * i] = colour.red;
      dac[3 * i + 1] = colour.green;
      dac[3 * i + 2] = colour.blue;
    }
    WritePng(o.output, IndexedToRgb(FrameBuffer, ScreenWidth, ScreenHeight, dac));
  }
  return 0;
}

}  // namespace qvn::tool
