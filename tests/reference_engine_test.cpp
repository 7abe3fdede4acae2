// The view cast and the drawing against the engine as it was before they were
// made faster (tests/reference/): from random poses on levels of every kind,
// the column records, the view cast's detail and the whole page after a frame
// must be the same bytes. QVN_REFERENCE_POSES=N sets the poses per level
// (a few hundred by default); run millions by hand after changing the cast or
// the drawing.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "raycast/tracers.h"
#include "raycast/viewcast.h"
#include "render/floor.h"
#include "render/walls.h"
#include "tables/angles.h"
#include "tests/reference/floor.h"
#include "tests/reference/tracers.h"
#include "tests/reference/viewcast.h"
#include "tests/reference/walls.h"
#include "tests/support/maze.h"
#include "tools/formats/level_text.h"
#include "world/door_table.h"
#include "world/framebuffer.h"
#include "world/pictures.h"
#include "world/texture_slots.h"

namespace qvn {
namespace {

namespace ref = qvn::reference;
using test::Cell;

// A 64-bit linear congruential generator. Everything random in this test is drawn from one
// instance, so a seed fixes the level, doors, backgrounds and poses. Adding, dropping or
// reordering a draw changes all that follows it.
struct Rng {
  uint64_t state;
  uint32_t Next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // Only the top 31 bits are handed out, because the low bits of such a generator repeat with
    // short periods and the callers reduce the result with %.
    return static_cast<uint32_t>(state >> 33);
  }
  // Both ends are included, so hi must not be below lo: Uniform(0, 99) takes the remainder by 100
  // and gives 0 to 99.
  int Uniform(int lo, int hi) { return lo + static_cast<int>(Next() % uint32_t(hi - lo + 1)); }
  bool OneIn(int n) { return Next() % uint32_t(n) == 0; }
};

long PosesPerLevel() {
  const char* text = std::getenv("QVN_REFERENCE_POSES");
  // Text that does not start with a number reads as 0, and then no pose is run.
  return text ? std::atol(text) : 500;
}

// The kinds of level the comparison runs on.
enum class Kind { Open, Dense, Doors, Pillars, OpenBorder, Default };

const char* Name(Kind k) {
  switch (k) {
    case Kind::Open: return "open";
    case Kind::Dense: return "dense";
    case Kind::Doors: return "doors";
    case Kind::Pillars: return "pillars";
    case Kind::OpenBorder: return "open border";
    case Kind::Default: return "default";
  }
  return "?";
}

LevelMapRecord DefaultLevel() {
  std::ifstream in(std::string(QVN_SOURCE_DIR) + "/data/levels/default.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return tool::CompileLevelText(text.str(), "default.txt").level;
}

// Starts at 1 because the tracers return 0 for a ray that met nothing.
uint8_t RandomCode(Rng& rng) { return static_cast<uint8_t>(rng.Uniform(1, MaxCellCode)); }

LevelMapRecord MakeLevel(Kind kind, Rng& rng) {
  if (kind == Kind::Default) return DefaultLevel();
  LevelMapRecord level = test::ClosedLevel();
  // Hands f each cell by reference with its 1-based coordinates, so the lambdas below change the
  // level in place. Cells they leave alone keep what the closed level had.
  auto each = [&](auto f) {
    for (int x = 1; x <= GridSize; ++x)
      for (int y = 1; y <= GridSize; ++y) f(x, y, Cell(level, x, y));
  };
  switch (kind) {
    case Kind::Open:
      break;
    case Kind::Dense:
      each([&](int, int, uint8_t& c) {
        if (rng.OneIn(3)) c = RandomCode(rng);
      });
      break;
    case Kind::Doors:
      // Doors along the whole border and the rows and columns next to it,
      // and scattered inside.
      each([&](int x, int y, uint8_t& c) {
        // The edge is the two outermost rows and columns on each side. Three of four cells there
        // become doors, against one in twelve inside.
        const bool edge = x <= 2 || y <= 2 || x >= GridSize - 1 || y >= GridSize - 1;
        if (edge ? !rng.OneIn(4) : rng.OneIn(12)) c = CellDoor;
        else if (!edge && rng.OneIn(20)) c = RandomCode(rng);
      });
      break;
    case Kind::Pillars:
      // Pillars at every other cell: rays pass corners all the time.
      each([&](int x, int y, uint8_t& c) {
        if (x % 2 == 0 && y % 2 == 0) c = rng.OneIn(3) ? CellDoor : RandomCode(rng);
      });
      break;
    case Kind::OpenBorder:
      // Holes in the border let rays leave the map.
      each([&](int x, int y, uint8_t& c) {
        const bool border = x == 1 || y == 1 || x == GridSize || y == GridSize;
        // About two thirds of the border cells become holes, while the inside gets a random cell
        // at one place in forty, so many rays have a long free way out.
        c = border ? (rng.OneIn(3) ? RandomCode(rng) : CellEmpty) : (rng.OneIn(40) ? RandomCode(rng) : c);
      });
      break;
    case Kind::Default:
      break;
  }
  return level;
}

// Reads the grid in use, not a level record, so the maze must have been set up before the call.
std::vector<std::array<int, 2>> DoorCells() {
  std::vector<std::array<int, 2>> cells;
  for (int x = 1; x <= GridSize; ++x)
    for (int y = 1; y <= GridSize; ++y)
      if (Grid(x, y) == CellDoor) cells.push_back({x, y});
  return cells;
}

// A new door table: up to 11 records on door cells, favouring those on the
// map's edge rows and columns, at any slide and now and then two for one cell.
void ShuffleDoorRecords(Rng& rng, const std::vector<std::array<int, 2>>& cells) {
  // Records are numbered from 1: DoorCount is raised before each write, and slot 0 is never filled
  // here. Slots above the new count keep their old contents.
  DoorCount = 0;
  if (cells.empty()) return;
  const int count = rng.Uniform(0, MaxDoors);
  for (int i = 0; i < count; ++i) {
    std::array<int, 2> cell = cells[rng.Next() % cells.size()];
    // DoorCount equals i at this point, so Doors[i] is the record written in the round before.
    if (i > 0 && rng.OneIn(8)) cell = {Doors[i].CellX, Doors[i].CellY};
    // A cell away from the edge is drawn again up to four times. The limit lets the loop end on
    // levels whose doors all lie inside.
    for (int tries = 0; tries < 4 && !(cell[0] <= 2 || cell[1] <= 2 || cell[0] >= 99 || cell[1] >= 99);
         ++tries)
      cell = cells[rng.Next() % cells.size()];
    DoorSlot& d = Doors[++DoorCount];
    d = DoorSlot{};
    // Half of the slides come from this list, which has both ends of the range and the steps
    // around 64, the half-open position. The other half are any multiple of 4 from 0 to 128.
    const int slides[] = {0, 4, 60, 64, 68, 124, 128};
    d.Slide = static_cast<uint8_t>(rng.OneIn(2) ? slides[rng.Next() % 7] : 4 * rng.Uniform(0, 32));
    d.State = DoorOpening;
    d.CellX = static_cast<uint8_t>(cell[0]);
    d.CellY = static_cast<uint8_t>(cell[1]);
    d.SavedCode = CellDoor;
  }
}

struct Pose {
  int16_t x, y, angle;
};

std::string Describe(Kind kind, const Pose& p) {
  return std::string(Name(kind)) + " level, pose " + std::to_string(p.x) + "," + std::to_string(p.y) +
         "," + std::to_string(p.angle) + ", " + std::to_string(DoorCount) + " door records";
}

int16_t RandomAngle(Rng& rng) {
  // Angles where the cast changes its behaviour, with their neighbours. With Angle30 = 108 and
  // Angle360 = 1302, view angle 108 starts column 0 at ray 0, while 107 gives -1 and wraps to
  // 1301. At 1194 the last column, 217, reaches 1303 and wraps to 1.
  static const int special[] = {0, 1, 107, 108, 109, 325, 326, 327, 650, 651, 652,
                                975, 976, 977, 1194, 1301, 1302};
  if (rng.OneIn(5)) return static_cast<int16_t>(special[rng.Next() % std::size(special)]);
  return static_cast<int16_t>(rng.Uniform(0, Angle360));
}

// Anywhere on the map; close to a wall or door face (or on a door's middle
// line); on cell corners; within a few hundred units of an edge of the map;
// rarely off the map altogether.
Pose RandomPose(Rng& rng) {
  Pose p{};
  p.angle = RandomAngle(rng);
  // The shares are 30 in 100 anywhere, 35 near a face, 10 on cell corners, 22 near the map's edge
  // and 3 far out.
  const int pick = rng.Uniform(0, 99);
  if (pick < 30) {
    p.x = static_cast<int16_t>(rng.Uniform(0, 6399));
    p.y = static_cast<int16_t>(rng.Uniform(0, 6399));
  } else if (pick < 65) {
    int cx, cy;
    // Looks for a non-empty cell, but accepts an empty one once in thirty tries, so the search
    // also ends on a map with hardly any walls.
    do {
      cx = rng.Uniform(1, GridSize);
      cy = rng.Uniform(1, GridSize);
    } while (Grid(cx, cy) == CellEmpty && !rng.OneIn(30));
    // Gap 0 touches the face and 63 is the far side of the neighbouring cell. Gaps 31 and 32 reach
    // that cell's middle line, on which a door there would be met, from the one side or the other.
    static const int gaps[] = {0, 1, 2, 3, 5, 16, 31, 32, 33, 63, 64, 65};
    const int gap = gaps[rng.Next() % std::size(gaps)];
    const int along = 64 * (rng.OneIn(2) ? cx - 1 : cy - 1) + rng.Uniform(0, 63);
    int across;
    // One case for each face of the cell. For cx = 5, case 0 with gap 0 gives x = 255, the last
    // unit of cell 4, and case 1 gives x = 320, the first unit of cell 6. The other coordinate
    // lies within the cell's own 64 units.
    switch (rng.Uniform(0, 3)) {
      case 0: across = 64 * (cx - 1) - 1 - gap; p.x = int16_t(across); p.y = int16_t(64 * (cy - 1) + along % 64); break;
      case 1: across = 64 * cx + gap; p.x = int16_t(across); p.y = int16_t(64 * (cy - 1) + along % 64); break;
      case 2: across = 64 * (cy - 1) - 1 - gap; p.y = int16_t(across); p.x = int16_t(64 * (cx - 1) + along % 64); break;
      default: across = 64 * cy + gap; p.y = int16_t(across); p.x = int16_t(64 * (cx - 1) + along % 64); break;
    }
    // Faces of border cells can put the viewpoint outside: cx = 1 in case 0 gives -1 - gap. Such
    // poses are pulled back to the edge, as positions off the map have their own branch below.
    p.x = static_cast<int16_t>(std::min(std::max<int>(p.x, 0), 6399));
    p.y = static_cast<int16_t>(std::min(std::max<int>(p.y, 0), 6399));
  } else if (pick < 75) {
    // Offsets 0 and 63 are the first and last unit of a cell, so together the two coordinates pick
    // one of its four corner units.
    p.x = static_cast<int16_t>(64 * rng.Uniform(0, 99) + (rng.OneIn(2) ? 0 : 63));
    p.y = static_cast<int16_t>(64 * rng.Uniform(0, 99) + (rng.OneIn(2) ? 0 : 63));
  } else if (pick < 97) {
    const int nearEdge = rng.Uniform(0, 400), anywhere = rng.Uniform(0, 6399);
    const bool flip = rng.OneIn(4);
    // Mirrors the distance for the high edges: 10 units from the edge becomes 6389. The low edges
    // are taken three times as often.
    const int edge = flip ? 6399 - nearEdge : nearEdge;
    if (rng.OneIn(2)) {
      p.x = int16_t(edge);
      p.y = int16_t(anywhere);
    } else {
      p.x = int16_t(anywhere);
      p.y = int16_t(edge);
    }
  } else {
    // One coordinate spans the whole int16_t range and the other stays near the map. The swap lets
    // either axis be the extreme one.
    p.x = static_cast<int16_t>(rng.Uniform(-32768, 32767));
    p.y = static_cast<int16_t>(rng.Uniform(-200, 6600));
    if (rng.OneIn(2)) std::swap(p.x, p.y);
  }
  return p;
}

enum class Floor { Textured, Icy, Flat };
// Which engine draws: the frozen one, today's, or today's with the floor
// caster's portable path.
enum class Engine { Reference, Today, TodayPortableFloor };

// One frame's results: the page, the column records and the cast's detail.
struct Frame {
  std::array<uint8_t, PageSize> page;
  // One row per view column, with the fields in the order in which Fields() lists them.
  std::array<std::array<uint16_t, 9>, ViewColumns> hits;
  std::vector<uint16_t> detail;
};

// A template because the two engines have their own record types. Height is signed, and the
// explicit cast is needed inside the braces; it keeps the bits, so equal heights stay equal.
template <class Hit>
std::array<uint16_t, 9> Fields(const Hit& h, uint16_t hitX, uint16_t hitY) {
  return {h.HitCode, h.TexColumn, h.Distance, uint16_t(h.Height), h.HitCellX, h.HitCellY, h.Side, hitX, hitY};
}

template <class Cast>
std::vector<uint16_t> DetailOf(const Cast& d) {
  // Copies only the entries in use. Those past RunStartCount may be left from an earlier frame and
  // say nothing about this one.
  std::vector<uint16_t> v(d.RunStarts, d.RunStarts + d.RunStartCount);
  v.push_back(uint16_t(d.RunStartCount));
  return v;
}

// Both engines draw into the same FrameBuffer and keep their columns in globals, so the results
// are copied to out before another call can overwrite them. The cast must run first, since the
// drawing works from the columns it leaves.
void Draw(Engine engine, const Pose& p, Floor floor, const std::vector<uint8_t>& background, Frame& out) {
  // Starting from the same background makes a pixel that only one engine writes show up as a
  // difference.
  std::memcpy(FrameBuffer, background.data(), PageSize);
  FloorTexture = floor == Floor::Icy ? FloorSlotIcy : FloorSlotNormal;
  if (engine == Engine::Reference) {
    ref::CastView(p.x, p.y, p.angle);
    if (floor == Floor::Flat) ref::FillFloorCeilingFlat();
    else ref::DrawFloorCeiling(p.x, p.y, p.angle);
    ref::DrawWalls();
    const ref::ViewCastDetail& d = ref::LastViewCast();
    for (int c = 0; c < ViewColumns; ++c) out.hits[c] = Fields(ref::ColumnHits[c], d.HitX[c], d.HitY[c]);
    out.detail = DetailOf(d);
  } else {
    CastView(p.x, p.y, p.angle);
    if (floor == Floor::Flat) FillFloorCeilingFlat();
    else if (engine == Engine::TodayPortableFloor) DrawFloorCeilingPortable(p.x, p.y, p.angle);
    else DrawFloorCeiling(p.x, p.y, p.angle);
    DrawWalls();
    const ViewCastDetail& d = LastViewCast();
    for (int c = 0; c < ViewColumns; ++c) out.hits[c] = Fields(ColumnHits[c], d.HitX[c], d.HitY[c]);
    out.detail = DetailOf(d);
  }
  std::memcpy(out.page.data(), FrameBuffer, PageSize);
}

// Both tracers from the pose along a few angles, outputs primed alike.
testing::AssertionResult SameTraces(Rng& rng, const Pose& p) {
  // The first ray follows the pose and three more go in random directions. Both families are
  // traced at every angle, even along their own lines, where the frozen cast would skip the call.
  for (int i = 0; i < 4; ++i) {
    const int16_t a = i == 0 ? p.angle : RandomAngle(rng);
    for (int family = 0; family < 2; ++family) {
      uint16_t out[2][4];
      uint8_t tex[2], code[2];
      for (int which = 0; which < 2; ++which) {
        // A tracer may leave its outputs unwritten when it meets nothing. With equal starting
        // values, untouched outputs compare equal, and a write by only one of the two is noticed
        // unless it stores this very value.
        for (uint16_t& o : out[which]) o = 0xBEEF;
        tex[which] = 0xAB;
        auto trace = which == 0 ? (family == 0 ? &ref::TraceXLines : &ref::TraceYLines)
                                : (family == 0 ? &TraceXLines : &TraceYLines);
        code[which] = trace(p.x, p.y, a, out[which][0], out[which][1], tex[which], out[which][2], out[which][3]);
      }
      if (code[0] != code[1] || tex[0] != tex[1] || std::memcmp(out[0], out[1], sizeof out[0]) != 0)
        return testing::AssertionFailure()
               << (family == 0 ? "TraceXLines" : "TraceYLines") << " at angle " << a << ": code "
               << int(code[0]) << " vs " << int(code[1]) << ", tex " << int(tex[0]) << " vs " << int(tex[1])
               << ", hit " << out[0][0] << "," << out[0][1] << " vs " << out[1][0] << "," << out[1][1];
    }
  }
  return testing::AssertionSuccess();
}

// A few columns traced alone against the frozen cast's records of the same
// pose.
testing::AssertionResult SameColumnsAlone(Rng& rng, const Pose& p, const Frame& want) {
  int a = p.angle - Angle30;
  if (a < 0) a += Angle360;
  for (int i = 0; i < 3; ++i) {
    const int c = rng.Uniform(0, ViewColumns - 1);
    // Gives the angle that CastView reaches by stepping: for view angle 50, a is 1244, so column
    // 58 looks along 1302 and column 59 along 1. The sum stays below twice Angle360, so one
    // subtraction is enough.
    int rayAngle = a + c;
    if (rayAngle > Angle360) rayAngle -= Angle360;
    const ColumnTrace t = TraceColumn(p.x, p.y, int16_t(rayAngle));
    std::array<uint16_t, 9> got = Fields(t.hit, t.hitX, t.hitY);
    // A height can depend on the whole run of columns on the same face, which a single ray does
    // not know, so the expected value is put in and the field drops out of the comparison.
    got[3] = want.hits[c][3];  // heights come later
    if (got != want.hits[c])
      return testing::AssertionFailure() << "column " << c << ": code " << got[0] << " dist " << got[2]
                                         << " side " << got[6] << " vs code " << want.hits[c][0] << " dist "
                                         << want.hits[c][2] << " side " << want.hits[c][6];
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult SameFrames(const Frame& want, const Frame& got) {
  // Goes from cause to effect: columns, then runs, then pixels. A cast error is thus reported as
  // the column it began in and not as one of the pixels it spoilt.
  for (int c = 0; c < ViewColumns; ++c)
    if (want.hits[c] != got.hits[c]) {
      auto& w = want.hits[c];
      auto& g = got.hits[c];
      return testing::AssertionFailure()
             << "column " << c << ": (code tex dist height cellx celly side hitx hity) " << w[0] << " " << w[1]
             << " " << w[2] << " " << w[3] << " " << w[4] << " " << w[5] << " " << w[6] << " " << w[7] << " "
             << w[8] << " vs " << g[0] << " " << g[1] << " " << g[2] << " " << g[3] << " " << g[4] << " "
             << g[5] << " " << g[6] << " " << g[7] << " " << g[8];
    }
  if (want.detail != got.detail) return testing::AssertionFailure() << "run starts differ";
  for (int i = 0; i < PageSize; ++i)
    if (want.page[i] != got.page[i])
      return testing::AssertionFailure() << "pixel (" << i % PageWidth << ", " << i / PageWidth << "): "
                                         << int(want.page[i]) << " vs " << int(got.page[i]);
  return testing::AssertionSuccess();
}

class ReferenceEngine : public testing::TestWithParam<Kind> {};

TEST_P(ReferenceEngine, SameFramesAndTracesFromRandomPoses) {
  const Kind kind = GetParam();
  // Each kind has its own seed, and the number of poses takes no part in the draws, so a longer
  // run begins with the same poses as a short one.
  Rng rng{0x5eed0000u + static_cast<uint64_t>(kind)};
  test::Maze maze(MakeLevel(kind, rng));
  // With random texels, a slice or floor point read from the wrong place rarely has the right
  // colour by chance.
  for (auto& texture : maze.textures)
    for (uint8_t& t : texture) t = static_cast<uint8_t>(rng.Next());
  const std::vector<std::array<int, 2>> doors = DoorCells();
  std::vector<uint8_t> background(PageSize);
  // A copy of the map's cells, compared after every pose to show that neither engine changes the
  // level.
  std::vector<uint8_t> grid(&LevelMap.Cells[0][0], &LevelMap.Cells[0][0] + GridSize * GridSize);

  Frame want, got;
  const long poses = PosesPerLevel();
  for (long i = 0; i < poses; ++i) {
    // Sixteen poses share one door table and background, and the first pose already gets a fresh
    // set.
    if (i % 16 == 0) {
      ShuffleDoorRecords(rng, doors);
      for (uint8_t& b : background) b = static_cast<uint8_t>(rng.Next());
    }
    const Pose p = RandomPose(rng);
    // Gives 1/8 flat, 7/32 icy and 21/32 textured floors.
    const Floor floor = rng.OneIn(8) ? Floor::Flat : rng.OneIn(4) ? Floor::Icy : Floor::Textured;
    // The reference frame stays in want for the comparisons that follow, while got is drawn anew
    // for each of today's paths.
    Draw(Engine::Reference, p, floor, background, want);
    Draw(Engine::Today, p, floor, background, got);
    ASSERT_TRUE(SameFrames(want, got)) << Describe(kind, p) << ", pose number " << i;
    // The flat fill does not go through the floor caster, so it has no portable path to compare.
    if (floor != Floor::Flat) {
      Draw(Engine::TodayPortableFloor, p, floor, background, got);
      ASSERT_TRUE(SameFrames(want, got)) << Describe(kind, p) << ", portable floor, pose number " << i;
    }
    ASSERT_TRUE(SameTraces(rng, p)) << Describe(kind, p);
    ASSERT_TRUE(SameColumnsAlone(rng, p, want)) << Describe(kind, p);
    ASSERT_EQ(0, std::memcmp(grid.data(), &LevelMap.Cells[0][0], grid.size())) << Describe(kind, p);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, ReferenceEngine,
                         testing::Values(Kind::Open, Kind::Dense, Kind::Doors, Kind::Pillars,
                                         Kind::OpenBorder, Kind::Default),
                         [](const testing::TestParamInfo<Kind>& info) {
                           std::string name = Name(info.param);
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "open border" becomes "open_border".
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace qvn
