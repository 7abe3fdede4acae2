#include "tests/reference/viewcast.h"

#include "tests/reference/tracers.h"
#include "tables/angles.h"
#include "tables/isqrt.h"

namespace qvn::reference {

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

void NearestHit(int c, int16_t x, int16_t y, int16_t a) {
  ColumnHit& hit = ColumnHits[c];
  uint32_t dX = NoHitDistance, dY = NoHitDistance;
  uint16_t xHitX = 0, xHitY = 0, xCellX = 0, xCellY = 0;
  uint16_t yHitX = 0, yHitY = 0, yCellX = 0, yCellY = 0;
  uint8_t xTex = 0, yTex = 0, rX = 0, rY = 0;
  if (a != Angle90 && a != Angle270) {
    rX = TraceXLines(x, y, a, xHitX, xHitY, xTex, xCellX, xCellY);
    if (rX != 0) dX = IntSqrt(SquaredDistance(xHitX, xHitY, x, y));
  }
  if (a != Angle0 && a != Angle180 && a != Angle360) {
    rY = TraceYLines(x, y, a, yHitX, yHitY, yTex, yCellX, yCellY);
    if (rY != 0) dY = IntSqrt(SquaredDistance(yHitX, yHitY, x, y));
  }
  // Equal distances go to TraceXLines.
  const bool takeY = dY < dX;
  if ((takeY ? rY : rX) == 0) {
    // No wall: such columns all look alike to the run test, so a stretch of
    // them forms one run.
    hit = ColumnHit{0, 0, NoHitDistance, 0, 0, 0, 0};
    Detail.HitX[c] = Detail.HitY[c] = 0;
  } else if (takeY) {
    hit = ColumnHit{rY, yTex, static_cast<uint16_t>(dY), 0, yCellX, yCellY, 2};
    Detail.HitX[c] = yHitX;
    Detail.HitY[c] = yHitY;
  } else {
    hit = ColumnHit{rX, xTex, static_cast<uint16_t>(dX), 0, xCellX, xCellY, 1};
    Detail.HitX[c] = xHitX;
    Detail.HitY[c] = xHitY;
  }
}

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
  for (int c = 0; c < ViewColumns; ++c) {
    NearestHit(c, x, y, static_cast<int16_t>(a));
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

}  // namespace qvn::reference
