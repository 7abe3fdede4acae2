// Prints, as text on standard output, everything the engine computes that must
// come out the same on every platform: all nine tables, frames from a set of
// poses (doors, ice, flat floor), the trace and frames of a scripted run of the
// real program, frame-rate lines, and the sine and cosine the engine takes.
// Builds for other machines print the same text from the same in-memory data;
// crosscheck_compare names the first line where two outputs part.
//
// Every line is "KIND NAME ...": `entry TABLE INDEX VALUE`, `row FRAME Y HEX`,
// `trace RUN PASS LINE`, `rate FRAMES TICKS TEXT`, `trig FUNCTION ARGUMENT
// RESULT` (both as the bits of the double), and `checksum WHAT VALUE`.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "control/motion.h"
#include "control/player.h"
#include "raycast/viewcast.h"
#include "render/floor.h"
#include "render/walls.h"
#include "shell/driver.h"
#include "tables/angles.h"
#include "tables/exact_trig.h"
#include "tables/tables.h"
#include "tests/support/maze.h"
#include "tests/support/test_data.h"
#include "tools/formats/key_script_file.h"
#include "tools/formats/trace.h"
#include "world/door_table.h"
#include "world/framebuffer.h"
#include "world/texture_slots.h"

namespace qvn {
namespace {

// FNV-1a over 64 bits.
struct Checksum {
  uint64_t value = 0xcbf29ce484222325u;
  void Add(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 0x100000001b3u;
  }
  // Integers and doubles enter as their little-endian bytes, whatever the host.
  void AddInteger(uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      const uint8_t b = static_cast<uint8_t>(v >> (8 * i));
      Add(&b, 1);
    }
  }
};

uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

void PrintChecksum(const std::string& what, const Checksum& sum) {
  std::printf("checksum %s %016" PRIx64 "\n", what.c_str(), sum.value);
}

template <typename T>
void PrintIntegerTable(const char* name, const T* table, int count, Checksum& all) {
  Checksum sum;
  for (int i = 0; i < count; ++i) {
    std::printf("entry %s %d %" PRId64 "\n", name, i, static_cast<int64_t>(table[i]));
    sum.AddInteger(static_cast<uint64_t>(table[i]), sizeof(T));
  }
  all.AddInteger(sum.value, 8);
  PrintChecksum(name, sum);
}

void PrintRealTable(const char* name, const double* table, int count, Checksum& all) {
  Checksum sum;
  for (int i = 0; i < count; ++i) {
    std::printf("entry %s %d %016" PRIx64 " %.17g\n", name, i, Bits(table[i]), table[i]);
    sum.AddInteger(Bits(table[i]), 8);
  }
  all.AddInteger(sum.value, 8);
  PrintChecksum(name, sum);
}

void PrintTables() {
  const int angles = AnglesPerTurn + 1;
  Checksum all;
  PrintIntegerTable("FisheyeTable", FisheyeTable, ViewColumns, all);
  PrintRealTable("YNextTable", YNextTable, angles, all);
  PrintRealTable("XNextTable", XNextTable, angles, all);
  PrintRealTable("TangensTable", TangensTable, angles, all);
  PrintIntegerTable("HeightTable", HeightTable, HeightTableEntries, all);
  PrintIntegerTable("FloorInvCosTable", FloorInvCosTable, ViewColumns, all);
  PrintIntegerTable("FloorRowTable", FloorRowTable, 201, all);
  PrintIntegerTable("FloorSinusTable", FloorSinusTable, angles, all);
  PrintIntegerTable("FloorCosinusTable", FloorCosinusTable, angles, all);
  PrintChecksum("tables", all);
}

// The whole page, one line per row; returns its checksum.
uint64_t PrintPage(const std::string& name, const uint8_t* page) {
  static const char hex[] = "0123456789abcdef";
  Checksum sum;
  std::string line;
  for (int y = 0; y < ScreenHeight; ++y) {
    line.clear();
    for (int x = 0; x < ScreenWidth; ++x) {
      const uint8_t p = page[y * ScreenWidth + x];
      line += hex[p >> 4];
      line += hex[p & 15];
    }
    std::printf("row %s %d %s\n", name.c_str(), y, line.c_str());
  }
  sum.Add(page, PageSize);
  PrintChecksum("frame " + name, sum);
  return sum.value;
}

void DrawFrame(int x, int y, int angle, bool floor) {
  CastView(int16_t(x), int16_t(y), int16_t(angle));
  if (floor) DrawFloorCeiling(int16_t(x), int16_t(y), int16_t(angle));
  else FillFloorCeilingFlat();
  DrawWalls();
}

struct Door {
  int x, y, slide;
};

struct Pose {
  const char* name;
  int x, y, angle;
  bool floor, ice;
  std::vector<Door> doors;
};

// Frames of the furnished test level: the door of row 3 shut, ajar and open,
// the pillars on the icy floor, a wall close up, a corner, a long view along
// the border, the flat floor, and the angles 0, 1302 and the vertical ones.
const std::vector<Pose>& Poses() {
  static const std::vector<Pose> poses = {
      {"start", 416, 352, 976, true, false, {}},
      {"start-nofloor", 416, 352, 976, false, false, {}},
      {"door-ajar", 448, 260, 976, true, false, {{7, 3, 52}}},
      {"door-open", 440, 250, 960, true, false, {{7, 3, 128}}},
      {"door-slanted", 300, 330, 1100, true, false, {{7, 3, 96}}},
      {"pillars-ice", 600, 300, 300, true, true, {}},
      {"close-wall", 560, 236, 900, true, false, {}},
      {"corner", 200, 720, 1200, true, false, {}},
      {"long-view", 100, 100, 150, true, false, {}},
      {"angle-0", 3200, 3200, 0, true, false, {}},
      {"angle-1302", 3200, 3200, 1302, true, true, {}},
      {"angle-90", 300, 400, 326, true, false, {}},
      {"angle-270", 300, 400, 976, false, false, {}},
  };
  return poses;
}

void PrintFrames() {
  test::Maze maze(test::ShowcaseLevel());
  Checksum all;
  for (const Pose& p : Poses()) {
    DoorCount = 0;
    for (const Door& d : p.doors) maze.AddDoor(d.x, d.y, uint8_t(d.slide));
    FloorTexture = p.ice ? FloorSlotIcy : FloorSlotNormal;
    DrawFrame(p.x, p.y, p.angle, p.floor);
    all.AddInteger(PrintPage(p.name, maze.page.data()), 8);
  }
  // Every seventh angle of a full turn, by checksum.
  DoorCount = 0;
  FloorTexture = FloorSlotNormal;
  for (int angle = 0; angle <= 1302; angle += 7) {
    DrawFrame(420, 480, angle, true);
    Checksum sum;
    sum.Add(maze.page.data(), PageSize);
    all.AddInteger(sum.value, 8);
    PrintChecksum("sweep " + std::to_string(angle), sum);
  }
  PrintChecksum("frames", all);
}

// The real program on the furnished level from a key script: up to the door
// of row 3, open it, through it, turns while walking, the icy floor on and
// off with a slide, and back again. One trace line after every pass, and the
// page as presented every 60 passes.
const char* const PlayScript =
    "1 72\n"           // Up
    "25 200\n"
    "30 57 185\n"      // Space: the door ahead opens
    "40 72\n"
    "70 75\n"          // Left while walking
    "80 203\n"
    "100 200\n"
    "110 23 151\n"     // I: ice
    "111 72\n"
    "140 200 77\n"     // slide on, turning right
    "170 205 80\n"     // Down while sliding
    "220 208 23 151\n" // ice off
    "225 75\n"
    "260 203 80\n"
    "300 208\n"
    "330 1\n";

void PrintPlay() {
  test::TempDir dir;
  test::WriteDataSet(dir.path(), test::ShowcaseLevel());
  auto platform = test::InstallHeadless(dir.path());
  platform->SetDemo(ParseKeyScript(PlayScript, "crosscheck"));
  platform->ticks = {1000, 1000 + 330 * 2};
  Checksum all;
  int pass = 0;
  RunHooks hooks;
  hooks.afterPass = [&] {
    ++pass;
    const std::string line = tool::TraceLine();
    std::printf("trace play %d %s\n", pass, line.c_str());
    all.Add(line.data(), line.size());
    if (pass % 60 == 0)
      all.AddInteger(PrintPage("play-" + std::to_string(pass), platform->VideoMemory()), 8);
  };
  const int code = RunProgram(hooks);
  std::printf("exit play %d\n", code);
  // The statistics are the console's last two lines.
  const std::string& console = platform->console;
  size_t start = console.size() - 1;
  for (int lines = 0; lines < 2; ++lines) start = console.rfind('\n', start - 1);
  for (size_t at = start + 1; at < console.size();) {
    const size_t end = console.find('\n', at);
    std::printf("console play %s\n", console.substr(at, end - at).c_str());
    at = end + 1;
  }
  all.Add(console.data(), console.size());
  PrintChecksum("play", all);
}

void PrintRate(int32_t frames, int32_t ticks, Checksum& sum) {
  const std::string text = StatisticsLines(frames, ticks).back();
  std::printf("rate %d %d %s\n", frames, ticks, text.c_str());
  sum.Add(text.data(), text.size());
}

// The ties and extremes, every pair up to 100 frames in 100 ticks, and pairs
// drawn from the whole 32-bit range.
void PrintRates() {
  Checksum sum;
  const int32_t extremes[] = {0, 1, -1, 2, 7, 8, 13, 40, 56, 91, 182, 1000003,
                              INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1};
  for (int32_t f : extremes)
    for (int32_t t : extremes) PrintRate(f, t, sum);
  for (int32_t f = 1; f <= 100; ++f)
    for (int32_t t = 1; t <= 100; ++t) PrintRate(f, t, sum);
  uint64_t state = 1;
  for (int i = 0; i < 2000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    PrintRate(int32_t(uint32_t(state >> 32)), int32_t(uint32_t(state)), sum);
  }
  PrintChecksum("rates", sum);
}

void PrintTrig(const char* name, double (*f)(double), double x, Checksum& sum) {
  const double y = f(x);
  std::printf("trig %s %016" PRIx64 " %016" PRIx64 "\n", name, Bits(x), Bits(y));
  sum.AddInteger(Bits(y), 8);
}

// The motion step's sine and cosine at every heading, and arguments spread
// over the range the tables use (by checksum beyond the first 2048).
void PrintTrigonometry() {
  Checksum sum;
  for (int h = 0; h <= 1302; ++h) {
    PrintTrig("cos", ExactCos, HeadingRadians(int16_t(h)), sum);
    PrintTrig("sin", ExactSin, HeadingRadians(int16_t(h)), sum);
  }
  uint64_t state = 7;
  Checksum spread;
  for (int i = 0; i < 65536; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const double x = -0.6 + 7.0 * double(state >> 11) * 0x1p-53;
    if (i < 2048) {
      PrintTrig("sin", ExactSin, x, sum);
      PrintTrig("cos", ExactCos, x, sum);
    } else {
      spread.AddInteger(Bits(ExactSin(x)), 8);
      spread.AddInteger(Bits(ExactCos(x)), 8);
    }
  }
  PrintChecksum("trig-spread", spread);
  sum.AddInteger(spread.value, 8);
  PrintChecksum("trig", sum);
}

}  // namespace
}  // namespace qvn

int main() {
  using namespace qvn;
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // the same bytes: line feeds only
#endif
  std::printf("qvn crosscheck 1\n");
  {
    test::Maze maze;  // builds the tables
    PrintTables();
  }
  PrintFrames();
  PrintPlay();
  PrintRates();
  PrintTrigonometry();
  return std::ferror(stdout) ? 1 : 0;
}
