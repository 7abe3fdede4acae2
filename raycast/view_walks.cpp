#include "raycast/view_walks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "raycast/hit_rules.h"
#include "raycast/rounding.h"
#include "raycast/tracers.h"
#include "tables/angles.h"
#include "tables/isqrt.h"
#include "tables/tables.h"
#include "world/level.h"

namespace qvn {

namespace {

uint32_t SquaredDistance(uint16_t hitX, uint16_t hitY, int16_t x, int16_t y) {
  // Differences and squares as 32-bit values, wrapping as the hardware did.
  const uint32_t dx = static_cast<uint32_t>(int32_t(hitX) - x);
  const uint32_t dy = static_cast<uint32_t>(int32_t(hitY) - y);
  return dy * dy + dx * dx;
}

uint32_t DistanceOf(uint8_t code, const TraceHit& hit, int16_t x, int16_t y) {
  return code != 0 ? IntSqrtFast(SquaredDistance(hit.hitX, hit.hitY, x, y)) : uint32_t(NoHitDistance);
}

// The record of the nearer hit; equal distances go to TraceXLines.
void Decide(uint8_t rX, const TraceHit& fromX, uint32_t dX, uint8_t rY, const TraceHit& fromY, uint32_t dY,
            ColumnHit& hit, uint16_t& hitX, uint16_t& hitY) {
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

bool OnMap(int16_t v) { return v >= 0 && v < MapUnits; }

// The tracers one after the other, as they are, each to its end.
void TraceColumnAlone(int16_t x, int16_t y, int a, ColumnHit& hit, uint16_t& hitX, uint16_t& hitY) {
  const int16_t angle = static_cast<int16_t>(a);
  TraceHit fromX{}, fromY{};
  uint8_t rX = 0, rY = 0;
  if (a != Angle90 && a != Angle270) rX = TraceXLinesWithin(x, y, angle, UnlimitedReach, fromX);
  if (a != Angle0 && a != Angle180 && a != Angle360) rY = TraceYLinesWithin(x, y, angle, UnlimitedReach, fromY);
  Decide(rX, fromX, DistanceOf(rX, fromX, x, y), rY, fromY, DistanceOf(rY, fromY, x, y), hit, hitX, hitY);
}

// Lines examined with no look at the crossing beyond the rounding and the cell:
// more than a walk has.
constexpr int ManyLines = 127;

// One family of lines in one direction, seen from the viewpoint.
struct Lines {
  const uint8_t* cells;  // the cells behind the first line, at cross index 1
  int count;             // lines whose cells lie in the grid
  int dist0;             // the first line's distance from the viewpoint across the lines
  uint16_t line0;        // the first line
  double toLine;         // line0 less the viewpoint's coordinate across the lines
};

// What every column of a frame shares.
struct View {
  int16_t x, y;
  double xAlong, yAlong;  // x and y as the walks' first crossings start from them
  int angle0, angle90, angle180, angle270, angle360;
  const double *yNext, *xNext, *tangens;
  Lines lines[2][2];  // [0 x lines, 1 y lines][toward increasing]
  // A column's second tracer may stop at the first one's distance: the
  // squared distances do not wrap (see WrapFreeMargin).
  bool stopX, stopY;
};

View ViewFrom(int16_t x, int16_t y) {
  View v;
  v.x = x;
  v.y = y;
  v.xAlong = x;
  v.yAlong = y;
  v.angle0 = Angle0, v.angle90 = Angle90, v.angle180 = Angle180, v.angle270 = Angle270, v.angle360 = Angle360;
  v.yNext = YNextTable, v.xNext = XNextTable, v.tangens = TangensTable;
  const uint8_t* grid = &LevelMap.Cells[0][0];
  for (int family = 0; family < 2; ++family) {
    const int start = family == 0 ? x : y;
    for (int toward = 0; toward < 2; ++toward) {
      Lines& l = v.lines[family][toward];
      const int line0 = (start & ~(CellUnits - 1)) + (toward ? CellUnits : 0);
      l.line0 = static_cast<uint16_t>(line0);
      // Up to 6336 toward increasing, down to 64 toward decreasing: the last
      // line of the map has its cells outside the grid, all empty.
      l.count = toward ? (MapUnits - line0) / CellUnits : line0 / CellUnits;
      l.dist0 = toward ? line0 - start : start - line0;
      l.toLine = double(line0 - start);
      const int lineIndex = std::clamp(line0 / CellUnits - (toward ? 0 : 1), 0, GridSize - 1);
      l.cells = grid + lineIndex * (family == 0 ? GridSize : 1);
    }
  }
  v.stopY = x >= WrapFreeMargin;
  v.stopX = y >= WrapFreeMargin;
  return v;
}

// The directions of a column's two walks and where the tie rule applies,
// by the quarter of the turn that its angle lies in: 0 for 0..90, 1 for
// 91..180, 2 for 181..269 and 3 for 270..360 (in degrees). At the bounds
// only one tracer runs, and these are its rules.
template <int Quarter>
struct Rules {
  static constexpr bool towardX = Quarter == 0 || Quarter == 3;
  static constexpr bool tieX = Quarter >= 2;
  static constexpr bool towardY = Quarter <= 1;
  static constexpr bool tieY = Quarter == 1 || Quarter == 2;
};

// One tracer's walk. Line k is the next one to examine; lines below `fast` (the fast lines, see Begin)
// have their crossings inside the map, and no line from `all` on is examined.
struct Walk {
  double crossing, step;
  const uint8_t* cells;  // the cells behind line k, at cross index 1
  int k, fast, all;
  uint8_t code;  // once the walk is over: what it met, 0 for nothing
  TraceHit hit;
};

// The fast lines: those whose crossings surely lie in 0..6399, where the
// rounded crossing's cell is in the grid and only the tie rule can make a
// line more than a look-up. inverse: about 1 / |step|, from the other table
// of steps (64 tan a times 64 / tan a is 4096); they end a whole step short
// of 0 or 6399, far more than the roundings of either. Any other line is
// examined by every rule (a first crossing beyond 6399 leaves the whole walk
// to them).
[[gnu::always_inline]] inline void Begin(Walk& w, const Lines& l, double first, double step, double inverse) {
  const double crossing = first > MapUnits || first < 0.0 ? 0.0 : first;
  w.crossing = crossing;
  w.step = step;
  w.cells = l.cells;
  w.k = 0;
  w.all = l.count;
  constexpr double top = MapUnits - 1;
  double room = step > 0.0 ? (top - crossing) * inverse : crossing * inverse;
  if (step == 0.0) room = ManyLines;
  w.fast = crossing <= top ? std::min(l.count, std::max(1, int(std::min(room, double(ManyLines))))) : 0;
  w.code = 0;
}

// A walk across x lines (XLines) or y lines from the viewpoint, at angle a,
// as the tracers begin theirs: the crossing step from one table of steps, the
// first crossing through the tangent, and both the viewpoint's own along
// the lines where the ray runs parallel to the other family. Within a
// quarter of the turn that happens at one angle at most: flatAt, or none
// where it is -1.
template <bool XLines, bool Toward>
[[gnu::always_inline]] inline void BeginWalk(const View& v, Walk& w, int a, int flatAt) {
  const Lines& l = v.lines[XLines ? 0 : 1][Toward];
  const bool flat = a == flatAt;
  const double* steps = XLines ? v.yNext : v.xNext;
  const double* others = XLines ? v.xNext : v.yNext;
  double step = flat ? 0.0 : steps[a];
  if (!Toward) step = -step;
  const double along = XLines ? v.yAlong : v.xAlong;
  const double first = flat ? along : along + (XLines ? l.toLine * v.tangens[a] : l.toLine / v.tangens[a]);
  Begin(w, l, first, step, std::fabs(others[a]) * (1.0 / 4096));
}

// The angle of a quarter at which x lines (XLines) or y lines run parallel
// to the walk's ray, -1 for none: 0 or 180 degrees for x lines, 90 or 270
// for y lines.
template <int Quarter, bool XLines>
int FlatAngle(const View& v) {
  if constexpr (XLines) return Quarter == 0 ? v.angle0 : Quarter == 1 ? v.angle180 : -1;
  else return Quarter == 0 ? v.angle90 : Quarter == 3 ? v.angle270 : -1;
}

template <bool XLines, bool Toward>
constexpr ptrdiff_t LineStride = (XLines ? GridSize : 1) * (Toward ? 1 : -1);
template <bool XLines>
constexpr int CrossStride = XLines ? 1 : GridSize;

// Non-empty cell c behind line k, crossed at r in cell crossCell across:
// the hit rules. True when the walk is over there; else it goes on.
template <bool XLines, bool Toward>
[[gnu::noinline]] bool Meet(Walk& w, const Lines& l, uint8_t c, uint16_t r, unsigned crossCell) {
  walk::NoWalkRecord none;
  const uint16_t line = static_cast<uint16_t>(Toward ? l.line0 + w.k * CellUnits : l.line0 - w.k * CellUnits);
  if (walk::Meet<XLines, Toward, XLines && !Toward>(c, line, r, crossCell, w.crossing, w.step, w.hit, none)) {
    w.code = c;
    return true;
  }
  w.crossing += w.step;
  w.cells += LineStride<XLines, Toward>;
  ++w.k;
  return false;
}

// A non-empty cell c behind line k, crossed at r in cell crossCell across: a
// wall ends the walk there, a door is met by its rules.
template <bool XLines, bool Toward>
[[gnu::always_inline]] inline bool Hit(Walk& w, const Lines& l, uint8_t c, uint16_t r, unsigned crossCell) {
  if (c == CellDoor) return Meet<XLines, Toward>(w, l, c, r, crossCell);
  const uint16_t line = static_cast<uint16_t>(Toward ? l.line0 + w.k * CellUnits : l.line0 - w.k * CellUnits);
  walk::WriteHit<XLines, Toward, XLines && !Toward>(c, line, r, crossCell, w.crossing, w.step, w.hit);
  w.code = c;
  return true;
}

// Line k on a grid corner (r a multiple of 64, 0 and 6400 among them), by
// every rule of the tracers: true when the walk is over there.
template <bool XLines, bool Toward, bool Tie>
[[gnu::noinline]] bool Corner(Walk& w, const Lines& l, uint16_t r) {
  unsigned crossCell;
  const uint8_t c = walk::CellBehind<Tie>(w.cells, CrossStride<XLines>, r, crossCell);
  if (c != CellEmpty) return Hit<XLines, Toward>(w, l, c, r, crossCell);
  w.crossing += w.step;
  w.cells += LineStride<XLines, Toward>;
  ++w.k;
  return false;
}

// Line k, by every rule of the tracers: true when the walk is over there.
// Between the grid corners a crossing inside the map is 1..6399, its cell in
// the grid.
template <bool XLines, bool Toward, bool Tie>
[[gnu::always_inline]] inline bool Step(Walk& w, const Lines& l) {
  if (w.k >= w.all) return true;
  if (w.k >= w.fast && !(w.crossing >= 0.0 && w.crossing <= MapUnits)) return true;
  const ptrdiff_t r = RoundHalfEven(w.crossing);
  if ((r & (CellUnits - 1)) == 0) return Corner<XLines, Toward, Tie>(w, l, static_cast<uint16_t>(r));
  const uint8_t c = w.cells[(r >> 6) * CrossStride<XLines>];
  if (c != CellEmpty) return Hit<XLines, Toward>(w, l, c, static_cast<uint16_t>(r), unsigned(r >> 6) + 1);
  w.crossing += w.step;
  w.cells += LineStride<XLines, Toward>;
  ++w.k;
  return false;
}

// One walk to its end or, with `Nearer`, the walk that is left, looking
// only for hits nearer than the other tracer's: it gives up before the first
// line `reach` or more units away across the lines, where reach is the root
// of reach2 (extra 1) or that root and one more (extra 0). Line k, dist0 +
// 64 k units across, lies within reach exactly when (dist0 + 64 k + extra)^2
// <= reach2, as a whole number is at most a root exactly when its square is
// at most the number. The root takes the processor long and the walk would
// wait for it; the square is known far sooner, and the root is taken beside
// the walk.
template <bool XLines, bool Toward, bool Tie, bool Nearer = false>
void Run(Walk& w, const Lines& l, uint64_t reach2 = 0, int extra = 0) {
  const double step = w.step;
  const uint64_t across0 = uint64_t(l.dist0 + extra);
  auto beyond = [&] {
    const uint64_t across = across0 + uint64_t(w.k) * CellUnits;
    return across * across > reach2;
  };
  for (;;) {
    const int n = w.fast - w.k;
    if (n > 0) {
      double crossing = w.crossing;
      const uint8_t* cells = w.cells;
      // Line k is within reach while reach2 - across^2 is not negative; from
      // one line to the next the square grows by 128 across + 4096, and that
      // growth by 8192: two additions a line instead of a product.
      const int64_t across = int64_t(across0) + int64_t(w.k) * CellUnits;
      int64_t room = int64_t(reach2) - across * across;
      int64_t growth = 2 * CellUnits * across + CellUnits * CellUnits;
      int i = 0;
      do {
        if constexpr (Nearer) {
          if (room < 0) break;
        }
        const ptrdiff_t r = RoundHalfEven(crossing);
        if ((Tie && (r & (CellUnits - 1)) == 0) || cells[(r >> 6) * CrossStride<XLines>] != CellEmpty) break;
        crossing += step;
        cells += LineStride<XLines, Toward>;
        if constexpr (Nearer) room -= growth, growth += 2 * CellUnits * CellUnits;
      } while (++i < n);
      w.crossing = crossing;
      w.cells = cells;
      w.k += i;
    }
    if constexpr (Nearer) {
      if (beyond()) return;
    }
    if (Step<XLines, Toward, Tie>(w, l)) return;
  }
}

// The square of the distance of a walk's hit, as a nearer walk takes it: that
// of NoHitDistance where it met nothing.
uint64_t SquareOfDistance(const Walk& w, int16_t x, int16_t y) {
  return w.code != 0 ? SquaredDistance(w.hit.hitX, w.hit.hitY, x, y) : uint64_t(NoHitDistance) * NoHitDistance;
}

// A column's two walks in one loop, line for line, until one of them is
// over: the two chains of additions and look-ups run side by side. True
// when the walk across x lines ended first.
template <int Quarter>
bool RunBoth(Walk& wx, const Lines& lx, Walk& wy, const Lines& ly) {
  using R = Rules<Quarter>;
  const double sx = wx.step, sy = wy.step;
  for (;;) {
    const int n = std::min(wx.fast - wx.k, wy.fast - wy.k);
    if (n > 0) {
      double cx = wx.crossing, cy = wy.crossing;
      const uint8_t *px = wx.cells, *py = wy.cells;
      int i = 0;
      do {
        const ptrdiff_t rx = RoundHalfEven(cx), ry = RoundHalfEven(cy);
        if ((R::tieX && (rx & (CellUnits - 1)) == 0) || (R::tieY && (ry & (CellUnits - 1)) == 0)) break;
        if ((px[rx >> 6] | py[(ry >> 6) * GridSize]) != CellEmpty) break;
        cx += sx, cy += sy;
        px += LineStride<true, R::towardX>, py += LineStride<false, R::towardY>;
      } while (++i < n);
      wx.crossing = cx, wx.cells = px, wx.k += i;
      wy.crossing = cy, wy.cells = py, wy.k += i;
    }
    if (Step<true, R::towardX, R::tieX>(wx, lx)) return true;
    if (Step<false, R::towardY, R::tieY>(wy, ly)) return false;
  }
}

// The second walk of a column looks only for hits nearer than the first
// one's, as in the tracers one after the other: TraceYLines' must come
// nearer than dX to win, TraceXLines' nearer than dY + 1, equal distances
// going to TraceXLines.
template <int Quarter>
void WalkColumn(const View& v, int a, ColumnHit& hit, uint16_t& hitX, uint16_t& hitY) {
  using R = Rules<Quarter>;
  const int16_t x = v.x, y = v.y;
  const Lines& lx = v.lines[0][R::towardX];
  const Lines& ly = v.lines[1][R::towardY];
  const bool traceX = a != v.angle90 && a != v.angle270;
  const bool traceY = a != v.angle0 && a != v.angle180 && a != v.angle360;
  Walk wx, wy;
  wx.code = wy.code = 0;
  uint32_t dX = NoHitDistance, dY = NoHitDistance;
  if (traceX && traceY) {
    BeginWalk<true, R::towardX>(v, wx, a, FlatAngle<Quarter, true>(v));
    BeginWalk<false, R::towardY>(v, wy, a, FlatAngle<Quarter, false>(v));
    // The first walk's square bounds the other walk and gives its own
    // distance (that of NoHitDistance where it met nothing).
    if (RunBoth<Quarter>(wx, lx, wy, ly)) {
      const uint64_t squareX = SquareOfDistance(wx, x, y);
      if (v.stopY) Run<false, R::towardY, R::tieY, true>(wy, ly, squareX, 1);
      else Run<false, R::towardY, R::tieY>(wy, ly);
      dX = IntSqrtFast(static_cast<uint32_t>(squareX));
      dY = DistanceOf(wy.code, wy.hit, x, y);
    } else {
      const uint64_t squareY = SquareOfDistance(wy, x, y);
      if (v.stopX) Run<true, R::towardX, R::tieX, true>(wx, lx, squareY, 0);
      else Run<true, R::towardX, R::tieX>(wx, lx);
      dX = DistanceOf(wx.code, wx.hit, x, y);
      dY = IntSqrtFast(static_cast<uint32_t>(squareY));
    }
  } else if (traceX) {
    BeginWalk<true, R::towardX>(v, wx, a, FlatAngle<Quarter, true>(v));
    Run<true, R::towardX, R::tieX>(wx, lx);
    dX = DistanceOf(wx.code, wx.hit, x, y);
  } else {
    BeginWalk<false, R::towardY>(v, wy, a, FlatAngle<Quarter, false>(v));
    Run<false, R::towardY, R::tieY>(wy, ly);
    dY = DistanceOf(wy.code, wy.hit, x, y);
  }
  Decide(wx.code, wx.hit, dX, wy.code, wy.hit, dY, hit, hitX, hitY);
}

void WalkViewColumn(const View& v, int a, ColumnHit& hit, uint16_t& hitX, uint16_t& hitY) {
  if (a < 0 || a > v.angle360) {
    // Outside 0..1302 the tracers find nothing.
    const TraceHit none{};
    Decide(0, none, NoHitDistance, 0, none, NoHitDistance, hit, hitX, hitY);
  } else if (a <= v.angle90) {
    WalkColumn<0>(v, a, hit, hitX, hitY);
  } else if (a <= v.angle180) {
    WalkColumn<1>(v, a, hit, hitX, hitY);
  } else if (a < v.angle270) {
    WalkColumn<2>(v, a, hit, hitX, hitY);
  } else {
    WalkColumn<3>(v, a, hit, hitX, hitY);
  }
}

}  // namespace

void WalkViewColumns(int16_t x, int16_t y, int firstAngle, int count, ColumnHit* hits, uint16_t* hitX,
                     uint16_t* hitY) {
  int a = firstAngle;
  auto next = [&a] {
    ++a;
    if (a > Angle360) a -= Angle360;
  };
  if (!OnMap(x) || !OnMap(y)) {
    for (int c = 0; c < count; ++c, next()) TraceColumnAlone(x, y, a, hits[c], hitX[c], hitY[c]);
    return;
  }
  const View v = ViewFrom(x, y);
  for (int c = 0; c < count; ++c, next()) WalkViewColumn(v, a, hits[c], hitX[c], hitY[c]);
}

}  // namespace qvn
