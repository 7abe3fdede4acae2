#include "raycast/viewcast.h"

#include "raycast/view_walks.h"
#include "tables/angles.h"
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

}  // namespace

ColumnTrace TraceColumn(int16_t x, int16_t y, int16_t rayAngle) {
  ColumnTrace t{};
  WalkViewColumns(x, y, rayAngle, 1, &t.hit, &t.hitX, &t.hitY);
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
  WalkViewColumns(x, y, a, ViewColumns, ColumnHits, Detail.HitX, Detail.HitY);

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
