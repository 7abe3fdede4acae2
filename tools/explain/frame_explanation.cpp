/*
 * Reconstructs how the engine arrived at its last frame, from the state that drawing left in
 * globals such as ColumnHits, DoorTable and the last view cast. For each requested column,
 * ExplainFrame runs the tracers again, compares the nearer hit with the stored record, then
 * derives the height and the wall slice; a mismatch throws. ExplainFloorPixel instead goes from a
 * screen pixel to the ground point and texel. Both need the pose the frame was drawn from, and
 * must run before another frame is drawn or the level changes.
 */
#include "tools/explain/frame_explanation.h"

#include <stdexcept>

#include "render/walls.h"
#include "tables/angles.h"
#include "tables/isqrt.h"
#include "tables/tables.h"
#include "world/framebuffer.h"
#include "world/level.h"
#include "world/pictures.h"
#include "world/texture_slots.h"

namespace qvn::tool {

namespace {

constexpr int LastColumn = ViewColumns - 1;

// Column 0's ray and the ones after it, as the view cast and the floor
// caster count them: 1302 stands for 0 once the count has passed it.
int16_t FirstRayAngle(int16_t angle) {
  int a = angle - Angle30;
  if (a < 0) a += Angle360;
  return static_cast<int16_t>(a);
}
// Only a sum above Angle360 is wrapped, so 1302 itself can come out: with column 0 at 1200, column
// 102 gives 1302 and column 103 gives 1. Tables indexed by the result need an entry there.
int16_t RayAngle(int16_t angle, int c) {
  int a = FirstRayAngle(angle) + c;
  if (a > Angle360) a -= Angle360;
  return static_cast<int16_t>(a);
}

// The view cast's distance: differences and squares as 32-bit values, wrapping.
uint32_t DistanceTo(const TraceHit& hit, int16_t x, int16_t y) {
  // A negative difference becomes a large unsigned number whose square is still right modulo 2^32:
  // -3 and 4 give 9 + 16 = 25, a distance of 5. Signed squares could overflow, which C++ leaves
  // undefined.
  const uint32_t dx = static_cast<uint32_t>(int32_t(hit.hitX) - x);
  const uint32_t dy = static_cast<uint32_t>(int32_t(hit.hitY) - y);
  return IntSqrt(dy * dy + dx * dx);
}

void Trace(bool xLines, int16_t x, int16_t y, int16_t a, TracerStory& s) {
  // A ray at 90 or 270 degrees never changes x, so it crosses no x line; the same goes for y lines
  // at 0, 180 and 360. Angle360 is tested beside Angle0 because RayAngle can return either.
  s.called = xLines ? a != Angle90 && a != Angle270 : a != Angle0 && a != Angle180 && a != Angle360;
  if (!s.called) return;
  s.code = xLines ? TraceXLinesWalked(x, y, a, s.hit, s.walk) : TraceYLinesWalked(x, y, a, s.hit, s.walk);
  if (s.code != 0) s.distance = DistanceTo(s.hit, x, y);
}

void Disagree(int c, const char* what) {
  throw std::logic_error("column " + std::to_string(c) + " traced again gives another " + what +
                         " than the frame's record");
}

// The same hit as the view cast kept, or the explanation would not be of this frame.
void CheckAgainstRecord(const ColumnStory& s) {
  // Strictly less, so at equal distances the x tracer wins and the side must be 1. If neither
  // found anything, both stand at NoHitDistance, and x is taken with its code 0.
  const bool takeY = s.y.distance < s.x.distance;
  const TracerStory& won = takeY ? s.y : s.x;
  const ColumnHit& r = s.record;
  if (won.code != r.HitCode) Disagree(s.column, "cell code");
  if (won.code == 0) return;
  if (r.Side != (takeY ? 2 : 1)) Disagree(s.column, "side");
  if (won.distance != r.Distance) Disagree(s.column, "distance");
  if (won.hit.texColumn != r.TexColumn) Disagree(s.column, "texture column");
  if (won.hit.cellX != r.HitCellX || won.hit.cellY != r.HitCellY) Disagree(s.column, "cell");
  if (won.hit.hitX != s.hitX || won.hit.hitY != s.hitY) Disagree(s.column, "hit point");
}

void ExplainHeight(const ViewCastDetail& cast, ColumnStory& s) {
  const int c = s.column;
  s.fisheye = FisheyeTable[c];
  // The factor is scaled by 1024: distance 1000 with factor 900 gives 900000 >> 10 = 878.
  uint32_t index = (uint32_t(s.record.Distance) * uint32_t(uint16_t(s.fisheye))) >> 10;
  if (index > NoHitDistance) index = NoHitDistance;
  s.correctedDistance = index;
  s.tableHeight = HeightTable[index];
  s.exact = HeightIsExact(cast, c);
  // The run: the last run start at or before c, up to the next one.
  int j = 0;
  while (j + 2 < cast.RunStartCount && cast.RunStarts[j + 1] <= c) ++j;
  // With starts 0, 80 and 217, column 50 gets the run 0 to 79 and column 100 the run 80 to 217.
  // The search stops short of the closing entry, so j + 1 stays a valid index, given at least two
  // entries.
  s.runFirst = cast.RunStarts[j];
  const int end = cast.RunStarts[j + 1];  // the next run's start, or the closing 217
  s.runLast = j + 2 < cast.RunStartCount ? end - 1 : LastColumn;
  if (s.exact) {
    if (s.record.Height != s.tableHeight) Disagree(c, "exact height");
    return;
  }
  s.fromColumn = s.runFirst;
  // In the last run this is column 216, although the run extends to 217, whose height is looked up
  // on its own.
  s.toColumn = end - 1;
  s.fromHeight = ColumnHits[s.fromColumn].Height;
  s.toHeight = ColumnHits[s.toColumn].Height;
  const int32_t from = s.fromHeight, to = s.toHeight;
  // An inexact column lies strictly between the two ends, so the divisor is at least 2. Heights
  // 100 at column 80 and 103 at column 90 give a step of 196608 / 10 = 19660; column 85 then has
  // acc 6651900, and shifting by 16 gives 101.
  s.step = ((to - from) * 65536) / (s.toColumn - s.fromColumn);
  s.acc = from * 65536 + (c - s.fromColumn) * s.step;
  if (s.record.Height != static_cast<int16_t>(s.acc >> 16)) Disagree(c, "interpolated height");
}

void ExplainSlice(ColumnStory& s) {
  const int h = s.record.Height;
  // Leaves the slice fields at their zero defaults.
  if (s.record.HitCode == 0 || h < 1) return;
  const WallSlice slice = SliceOfHeight(h);
  s.textureColumn = DrawnTexColumn(s.record.TexColumn);
  s.textureStep = slice.step;
  s.sliceTop = slice.top;
  s.firstRow = slice.row;
  s.rowsDrawn = slice.rows;
  // The position has 8 fraction bits: 640 is row 2.5, so 2 whole rows are skipped.
  s.skippedTextureRows = slice.position >> 8;
}

}  // namespace

// With starts 0, 80 and 217, the exact columns are 0, 79, 80, 216 and 217.
bool HeightIsExact(const ViewCastDetail& cast, int c) {
  if (c == LastColumn) return true;
  for (int j = 0; j < cast.RunStartCount; ++j)
    if (cast.RunStarts[j] == c || cast.RunStarts[j] == c + 1) return true;
  return false;
}

// first and last index the column arrays directly, so they must lie within 0 to 217; first above
// last gives no columns.
FrameExplanation ExplainFrame(int16_t x, int16_t y, int16_t angle, bool floor, int first, int last) {
  FrameExplanation e;
  e.x = x;
  e.y = y;
  e.angle = angle;
  e.floor = floor;
  e.floorTexture = FloorTexture;
  e.firstRayAngle = FirstRayAngle(angle);
  e.anglesPerTurn = AnglesPerTurn;
  e.firstColumn = first;
  e.lastColumn = last;
  const ViewCastDetail& cast = LastViewCast();
  e.runStarts.assign(cast.RunStarts, cast.RunStarts + cast.RunStartCount);
  e.doors = DoorTable;
  for (int slot = 1; slot <= TextureSlotCount; ++slot) e.textureFiles[slot] = SlotFileName(LevelMap, slot);
  for (int c = first; c <= last; ++c) {
    // The reference holds only until the next emplace_back, which may move the vector's storage.
    ColumnStory& s = e.columns.emplace_back();
    s.column = c;
    s.rayAngle = RayAngle(angle, c);
    s.record = ColumnHits[c];
    s.hitX = cast.HitX[c];
    s.hitY = cast.HitY[c];
    Trace(true, x, y, s.rayAngle, s.x);
    Trace(false, x, y, s.rayAngle, s.y);
    CheckAgainstRecord(s);
    ExplainHeight(cast, s);
    ExplainSlice(s);
    s.floorSine = FloorSinusTable[s.rayAngle];
    s.floorCosine = FloorCosinusTable[s.rayAngle];
    s.floorInvCos = FloorInvCosTable[c];
    // The floor starts half the wall's height below the horizon: height 64 gives row 132, height 0
    // row 100.
    s.floorTopRow = HorizonRow + s.record.Height / 2;
  }
  // The last row mirrors the window's top row, so the list also covers the rows that ceiling
  // pixels share.
  if (floor)
    for (int r = HorizonRow; r <= 2 * HorizonRow - ViewWindow.top; ++r) e.floorRowDistances.push_back(FloorRowTable[r]);
  return e;
}

std::optional<FloorPixelStory> ExplainFloorPixel(int16_t x, int16_t y, int16_t angle, int screenX,
                                                 int screenY) {
  const int c = screenX - ViewWindow.left;
  if (c < 0 || c > LastColumn || screenY < ViewWindow.top || screenY > ViewWindow.bottom) return std::nullopt;
  const ColumnHit& hit = ColumnHits[c];
  if (hit.HitCode >= 1 && hit.HitCode <= MaxCellCode && hit.Height >= 1) {
    const WallSlice slice = SliceOfHeight(hit.Height);
    if (screenY >= slice.row && screenY < slice.row + slice.rows) return std::nullopt;
  }
  FloorPixelStory p;
  p.screenX = screenX;
  p.screenY = screenY;
  p.column = c;
  // Row 100 is drawn as floor, then as its own ceiling partner: the ceiling stays.
  p.ceiling = screenY <= HorizonRow;
  p.row = p.ceiling ? 2 * HorizonRow - screenY : screenY;
  p.rayAngle = RayAngle(angle, c);
  p.rowDistance = FloorRowTable[p.row];
  p.invCos = FloorInvCosTable[c];
  p.sine = FloorSinusTable[p.rayAngle];
  p.cosine = FloorCosinusTable[p.rayAngle];
  // Both factors are scaled by 1024 and the shift takes one scale off: 204800, or 200 units, with
  // invCos 1182 gives 236400, about 231 units.
  p.distance = (static_cast<uint32_t>(p.rowDistance) * static_cast<uint32_t>(p.invCos)) >> 10;
  // The caster keeps only the low 6 bits of each coordinate, which its
  // zero-filled shifts get right; the point itself needs the signed quotient.
  const uint32_t wy = static_cast<uint32_t>(int32_t(y)) + ((p.distance * static_cast<uint32_t>(p.sine)) >> 20);
  const uint32_t wx = static_cast<uint32_t>(int32_t(x)) + ((p.distance * static_cast<uint32_t>(p.cosine)) >> 20);
  // The 64-bit signed product cannot wrap, and its shift rounds down: an offset of -0.5 becomes
  // -1.
  const int64_t along = static_cast<int64_t>(p.distance);
  p.worldX = static_cast<int32_t>(x + ((along * p.cosine) >> 20));
  p.worldY = static_cast<int32_t>(y + ((along * p.sine) >> 20));
  // With y at 0, an offset of -200 leaves the unsigned shift as 3896; both end in the same 6 bits,
  // 56, giving row 112.
  p.textureRow = static_cast<int>(2 * (wy & 63));
  p.textureColumn = static_cast<int>(2 * (wx & 63));
  p.slot = p.ceiling ? CeilingSlot : FloorTexture;
  // A slot out of range or without a loaded texture is explained with colour 0.
  const uint8_t* texture = p.slot >= 1 && p.slot <= TextureSlotCount ? Textures[p.slot] : nullptr;
  p.texel = texture ? texture[p.textureRow * TextureSize + p.textureColumn] : 0;
  return p;
}

}  // namespace qvn::tool
