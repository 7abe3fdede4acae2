#include "tables/tables.h"

#include <cmath>
#include <numbers>

#include "platform/platform.h"
#include "platform/run_error.h"
#include "tables/angles.h"

namespace qvn {

LookupTables Tables;

const long double FloorAngleBias = 0.0003272L;

namespace {

constexpr size_t RealBlockBytes = AngleTableEntries * sizeof(double);      // 15368
constexpr size_t HeightBlockBytes = HeightTableEntries * sizeof(int16_t);  // 18102
constexpr size_t FixedBlockBytes = AngleTableEntries * sizeof(int32_t);    // 7684

constexpr long double Pi = 3.141592653589793238462643383279502884L;

template <typename T>
T* AllocateTable(size_t bytes) {
  return static_cast<T*>(AllocateOrStop(bytes));
}

// The floor tables' angles: formed in extended precision, then rounded to double.
double FloorAngle(long double units) {
  return static_cast<double>(2.0L * Pi * units / Angle360 + FloorAngleBias);
}

int16_t Round16(double v) { return static_cast<int16_t>(std::nearbyint(v)); }
int32_t Round32(long double v) { return static_cast<int32_t>(std::nearbyint(v)); }

}  // namespace

// Double precision is close enough: every fisheye value lies far from a
// rounding tie, and the real tables agree to about 11 digits.
double SinDeg(double degrees) { return std::sin(degrees * (std::numbers::pi / 180.0)); }

double TanDeg(double degrees) {
  double r = degrees * (std::numbers::pi / 180.0);
  return std::sin(r) / std::cos(r);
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

  WriteLineOrStop("Calculating Floor InvCos Table");
  for (int c = 0; c < ViewColumns; ++c) {
    double theta = FloorAngle(c - static_cast<int>(Angle30));
    FloorInvCosTable[c] = Round32(1024.0L / std::cos(static_cast<long double>(theta)));
  }

  WriteLineOrStop("Calculating Floor Row Table");
  for (int r = 200; r >= 101; --r) FloorRowTable[r] = Round32(5222400.0L / (r - 100));
  for (int r = 99; r >= 0; --r) FloorRowTable[r] = Round32(5222400.0L / (100 - r));

  WriteLineOrStop("Calculating Floor Sinus Table");
  FloorSinusTable = AllocateTable<int32_t>(FixedBlockBytes);
  for (int i = 0; i <= AnglesPerTurn; ++i)
    FloorSinusTable[i] = Round32(1024.0L * std::sin(static_cast<long double>(FloorAngle(i))));

  WriteLineOrStop("Calculating Floor Cosinus Table");
  FloorCosinusTable = AllocateTable<int32_t>(FixedBlockBytes);
  for (int i = 0; i <= AnglesPerTurn; ++i)
    FloorCosinusTable[i] = Round32(1024.0L * std::cos(static_cast<long double>(FloorAngle(i))));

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
