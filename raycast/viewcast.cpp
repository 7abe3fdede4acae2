#include "raycast/viewcast.h"

#include "raycast/tracers.h"
#include "tables/angles.h"
#include "tables/isqrt.h"
#include "world/level.h"

namespace qvn {

ColumnHit ColumnHits[ViewColumns];

namespace {

constexpr int LastColumn = ViewColumns - 1;

// Every column may start a run, so room for one entry per column and the
// closing entry: no frame can outgrow it, and every run, however many, is
// interpolated by the same rule.
ViewCastDetail Detail;
uint16_t (&RunStarts)[ViewColumns + 1] = Detail.RunStarts;
int& RunStartCount = Detail.RunStartCount;

uint32_t SquaredDistance(uint16_t hitX, uint16_t hitY, int16_t x, int16_t y) {
  // Differences and squares as 32-bit values, wrapping as the hardware did.
  const uint32_t dx = static_cast<uint32_t>(int32_t(hitX) - x);
  const uint32_t dy = static_cast<uint32_t>(int32_t(hitY) - y);
  return dy * dy + dx * dx;
}

// The second tracer of a column only has to look for hits nearer than the
// first one's: no hit is nearer than the line it lies on, as IntSqrt(dx * dx
// + dy * dy) >= |dx|, so it can stop at the first line that far away. That
// holds while the 32-bit sum of squares does not wrap, and it can wrap only
// for a door whose moved point lies below 0 along the lines (hitY of
// TraceXLines, hitX of TraceYLines): at 65536 - m, the sum reaches 2^32 once
// dx * dx >= 131072 * m - m * m, and with |dx| at most 6368 from a viewpoint
// on the map that needs m = y + |moved point| <= 310. From WrapFreeMargin or
// more the bound holds; nearer, the tracer walks to the end.
//
// crossing: the start's coordinate along the tracer's lines (y for
// TraceXLines), whose moved door points can fall below 0.
bool MayStopEarly(int16_t crossing, int16_t other) {
  return crossing >= WrapFreeMargin && crossing < MapUnits && other >= 0 && other < MapUnits;
}

// The record and hit point are written in place, field by field.
void NearestHit(int16_t x, int16_t y, int16_t a, bool xFirst, ColumnHit& hit, uint16_t& hitX,
                uint16_t& hitY) {
  uint32_t dX = NoHitDistance, dY = NoHitDistance;
  TraceHit fromX{}, fromY{};
  uint8_t rX = 0, rY = 0;
  const bool traceX = a != Angle90 && a != Angle270;
  const bool traceY = a != Angle0 && a != Angle180 && a != Angle360;
  auto runX = [&](int32_t reach) {
    rX = TraceXLinesWithin(x, y, a, reach, fromX);
    if (rX != 0) dX = IntSqrtFast(SquaredDistance(fromX.hitX, fromX.hitY, x, y));
  };
  auto runY = [&](int32_t reach) {
    rY = TraceYLinesWithin(x, y, a, reach, fromY);
    if (rY != 0) dY = IntSqrtFast(SquaredDistance(fromY.hitX, fromY.hitY, x, y));
  };
  // Equal distances go to TraceXLines: it must come nearer than dY + 1 to
  // win, TraceYLines nearer than dX.
  if (xFirst) {
    if (traceX) runX(UnlimitedReach);
    if (traceY) runY(MayStopEarly(x, y) ? int32_t(dX) : UnlimitedReach);
  } else {
    if (traceY) runY(UnlimitedReach);
    if (traceX) runX(MayStopEarly(y, x) ? int32_t(dY) + 1 : UnlimitedReach);
  }
  const bool takeY = dY < dX;
  const uint8_t code = takeY ? rY : rX;
  const TraceHit& won = takeY ? fromY : fromX;
  hit.Height = 0;
  if (code == 0) {
    // No wall: such columns all look alike to the run test, so a stretch of
    // them forms one run.
    hit.HitCode = hit.TexColumn = hit.Side = 0;
    hit.Distance = NoHitDistance;
    hit.HitCellX = hit.HitCellY = hitX = hitY = 0;
    return;
  }
  hit.HitCode = code;
  hit.TexColumn = won.texColumn;
  hit.Distance = static_cast<uint16_t>(takeY ? dY : dX);
  hit.HitCellX = won.cellX;
  hit.HitCellY = won.cellY;
  hit.Side = takeY ? 2 : 1;
  hitX = won.hitX;
  hitY = won.hitY;
}

}  // namespace

ColumnTrace TraceColumn(int16_t x, int16_t y, int16_t rayAngle, bool xFirst) {
  ColumnTrace t{};
  NearestHit(x, y, rayAngle, xFirst, t.hit, t.hitX, t.hitY);
  return t;
}

namespace {

void SetExactHeight(int c) {
  uint32_t index = (uint32_t(ColumnHits[c].Distance) * uint32_t(uint16_t(FisheyeTable[c]))) >> 10;
  // Only a door's moved hit point can lie this far; keep within the table.
  if (index > NoHitDistance) index = NoHitDistance;
  ColumnHits[c].Height = HeightTable[index];
}

bool SameFace(const ColumnHit& a, const ColumnHit& b) {
  return a.HitCellX == b.HitCellX && a.HitCellY == b.HitCellY && a.Side == b.Side;
}

}  // namespace

void InterpolateHeights(int s, int e) {
  if (s < 0 || e > ViewColumns || e - s <= 2) return;
  const int32_t first = ColumnHits[s].Height;
  const int32_t last = ColumnHits[e - 1].Height;
  const int32_t step = ((last - first) * 65536) / (e - 1 - s);  // truncates toward zero
  int32_t acc = first * 65536;
  for (int k = s + 1; k <= e - 2; ++k) {
    acc += step;
    ColumnHits[k].Height = static_cast<int16_t>(acc >> 16);
  }
}

void CastView(int16_t x, int16_t y, int16_t angle) {
  int a = angle - Angle30;
  if (a < 0) a += Angle360;
  // The side that won a column mostly wins the next one too: it goes first.
  bool xFirst = true;
  for (int c = 0; c < ViewColumns; ++c) {
    NearestHit(x, y, static_cast<int16_t>(a), xFirst, ColumnHits[c], Detail.HitX[c], Detail.HitY[c]);
    xFirst = ColumnHits[c].Side != 2;
    ++a;
    if (a > Angle360) a -= Angle360;
  }

  RunStartCount = 0;
  for (int c = 0; c < ViewColumns; ++c) {
    if (c > 0 && SameFace(ColumnHits[c], ColumnHits[c - 1])) continue;
    RunStarts[RunStartCount++] = static_cast<uint16_t>(c);
    SetExactHeight(c);
    if (c > 0) SetExactHeight(c - 1);
  }
  RunStarts[RunStartCount++] = LastColumn;
  SetExactHeight(LastColumn);
  SetExactHeight(LastColumn - 1);

  for (int j = 0; j + 1 < RunStartCount; ++j) InterpolateHeights(RunStarts[j], RunStarts[j + 1]);
}

const ViewCastDetail& LastViewCast() { return Detail; }

}  // namespace qvn
