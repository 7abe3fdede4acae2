#include "tables/tables.h"

#include <cmath>
#include <numbers>

#include "platform/platform.h"
#include "platform/run_error.h"
#include "tables/angles.h"
#include "tables/exact_trig.h"

namespace qvn {

LookupTables Tables;

const Extended FloorAngleBias = ExtendedRatio(3272, 10000000);

namespace {

constexpr size_t RealBlockBytes = AngleTableEntries * sizeof(double);      // 15368
constexpr size_t HeightBlockBytes = HeightTableEntries * sizeof(int16_t);  // 18102
constexpr size_t FixedBlockBytes = AngleTableEntries * sizeof(int32_t);    // 7684

// The extended value nearest to pi.
constexpr Extended Pi{false, 0xC90FDAA22168C235u, -62};

template <typename T>
T* AllocateTable(size_t bytes) {
  return static_cast<T*>(AllocateOrStop(bytes));
}

int16_t Round16(double v) { return static_cast<int16_t>(std::nearbyint(v)); }
int32_t Round32(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

}  // namespace

double FloorAngle(int units) {
  const Extended twoPi{false, Pi.Mantissa, Pi.Exponent + 1};
  const Extended turn = ExtendedMultiply(twoPi, ExtendedFromInteger(units));
  const Extended angle = ExtendedDivide(turn, ExtendedFromInteger(Angle360));
  return ExtendedToDouble(ExtendedAdd(angle, FloorAngleBias));
}

double DegreesToRadians(double degrees) { return degrees * (std::numbers::pi / 180.0); }

// The degree functions work in double precision (every fisheye value lies far
// from a rounding tie, and the real tables agree with 40-bit arithmetic to
// about 11 digits), with sine and cosine correctly rounded, so that every
// machine builds the same tables.
double SinDeg(double degrees) { return ExactSin(DegreesToRadians(degrees)); }

double TanDeg(double degrees) {
  const double r = DegreesToRadians(degrees);
  return ExactSin(r) / ExactCos(r);
}

void BuildTables() {
  WriteLineOrStop("Calculating fisheye table");
  double a = 30.0;
  for (int c = 0; c <= 107; ++c) {
    FisheyeTable[c] = Round16(1024.0 * SinDeg(90.0 - a));
    a -= AngleStep;
  }
  for (int c = 108; c <= 217; ++c) {
    FisheyeTable[c] = Round16(1024.0 * SinDeg(90.0 - a));
    a += AngleStep;
  }

  WriteLineOrStop("Calculating Ynext table");
  YNextTable = AllocateTable<double>(RealBlockBytes);
  a = 0.0;
  for (int i = 0; i <= AnglesPerTurn; ++i) {
    YNextTable[i] = (i == Angle90 || i == Angle270) ? 0.0 : 64.0 * TanDeg(a);
    a += AngleStep;
  }

  WriteLineOrStop("Calculating Xnext table");
  XNextTable = AllocateTable<double>(RealBlockBytes);
  a = 0.0;
  for (int i = 0; i <= AnglesPerTurn; ++i) {
    XNextTable[i] = (i == Angle0 || i == Angle360 || i == Angle180) ? 0.0 : 64.0 / TanDeg(a);
    a += AngleStep;
  }

  WriteLineOrStop("Calculating Tangens table");
  TangensTable = AllocateTable<double>(RealBlockBytes);
  a = 0.0;
  for (int i = 0; i <= AnglesPerTurn; ++i) {
    TangensTable[i] = (i == Angle90 || i == Angle270) ? 1.0 : TanDeg(a);
    a += AngleStep;
  }

  WriteLineOrStop("Calculating Height table");
  HeightTable = AllocateTable<int16_t>(HeightBlockBytes);
  HeightTable[0] = 32000;
  for (int d = 1; d < HeightTableEntries; ++d) HeightTable[d] = Round16(10000.0 / d);

  // The floor tables in double precision, with the same integers as in
  // extended precision: every exact value 1024 / cos, 1024 sin, 1024 cos and
  // 5222400 / n lies more than 10^-6 from a rounding tie, and the double
  // results are within 10^-12 of it (the tests check both).
  WriteLineOrStop("Calculating Floor InvCos Table");
  for (int c = 0; c < ViewColumns; ++c)
    FloorInvCosTable[c] = Round32(1024.0 / ExactCos(FloorAngle(c - static_cast<int>(Angle30))));

  WriteLineOrStop("Calculating Floor Row Table");
  for (int r = 200; r >= 101; --r) FloorRowTable[r] = Round32(5222400.0 / (r - 100));
  for (int r = 99; r >= 0; --r) FloorRowTable[r] = Round32(5222400.0 / (100 - r));

  WriteLineOrStop("Calculating Floor Sinus Table");
  FloorSinusTable = AllocateTable<int32_t>(FixedBlockBytes);
  for (int i = 0; i <= AnglesPerTurn; ++i) FloorSinusTable[i] = Round32(1024.0 * ExactSin(FloorAngle(i)));

  WriteLineOrStop("Calculating Floor Cosinus Table");
  FloorCosinusTable = AllocateTable<int32_t>(FixedBlockBytes);
  for (int i = 0; i <= AnglesPerTurn; ++i)
    FloorCosinusTable[i] = Round32(1024.0 * ExactCos(FloorAngle(i)));

  WriteLineOrStop("Done calculating tables...");
}

void ReleaseTables() {
  Sys().ReleaseBlock(YNextTable, RealBlockBytes);
  Sys().ReleaseBlock(XNextTable, RealBlockBytes);
  Sys().ReleaseBlock(TangensTable, RealBlockBytes);
  Sys().ReleaseBlock(HeightTable, HeightBlockBytes);
  Sys().ReleaseBlock(FloorSinusTable, FixedBlockBytes);
  Sys().ReleaseBlock(FloorCosinusTable, FixedBlockBytes);
  YNextTable = XNextTable = TangensTable = nullptr;
  HeightTable = nullptr;
  FloorSinusTable = FloorCosinusTable = nullptr;
}

}  // namespace qvn
