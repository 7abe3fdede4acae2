// The lookup tables built once at start-up, so that a frame needs only
// look-ups, integer arithmetic and a few additions.
#pragma once

#include <cstdint>

#include "tables/extended.h"

namespace qvn {

inline constexpr int ViewColumns = 218;
inline constexpr int AngleTableEntries = 1921;  // room for angles 0..1920; 0..1302 are used
inline constexpr int HeightTableEntries = 9051;  // distances 0..9050

struct LookupTables {
  int16_t Fisheye[ViewColumns]{};
  double* YNext = nullptr;
  double* XNext = nullptr;
  double* Tangens = nullptr;
  int16_t* Height = nullptr;
  int32_t FloorInvCos[ViewColumns]{};
  int32_t FloorRow[201]{};
  int32_t* FloorSinus = nullptr;
  int32_t* FloorCosinus = nullptr;
};
extern LookupTables Tables;

inline auto& FisheyeTable = Tables.Fisheye;
inline double*& YNextTable = Tables.YNext;
inline double*& XNextTable = Tables.XNext;
inline double*& TangensTable = Tables.Tangens;
inline int16_t*& HeightTable = Tables.Height;
inline auto& FloorInvCosTable = Tables.FloorInvCos;
inline auto& FloorRowTable = Tables.FloorRow;
inline int32_t*& FloorSinusTable = Tables.FloorSinus;
inline int32_t*& FloorCosinusTable = Tables.FloorCosinus;

// 0.0003272 radian, the nearest value in the x87 extended format.
extern const Extended FloorAngleBias;

// Degrees to the radians that TanDeg and SinDeg take the sine and cosine of:
// degrees × (pi / 180, a double).
double DegreesToRadians(double degrees);
double TanDeg(double degrees);
double SinDeg(double degrees);

// The floor tables' angle of `units` angle units: 2 pi × units / Angle360 +
// FloorAngleBias in the extended format, rounded once to a double.
double FloorAngle(int units);

// Allocates the six blocks, fills all nine tables and prints the progress lines.
void BuildTables();
// Releases the six blocks with their allocated sizes.
void ReleaseTables();

}  // namespace qvn
