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
  int16_t FisheyeTable[ViewColumns]{};
  double* YNextTable = nullptr;
  double* XNextTable = nullptr;
  double* TangensTable = nullptr;
  int16_t* HeightTable = nullptr;
  int32_t FloorInvCosTable[ViewColumns]{};
  int32_t FloorRowTable[201]{};
  int32_t* FloorSinusTable = nullptr;
  int32_t* FloorCosinusTable = nullptr;
};
extern LookupTables Tables;

inline auto& FisheyeTable = Tables.FisheyeTable;
inline double*& YNextTable = Tables.YNextTable;
inline double*& XNextTable = Tables.XNextTable;
inline double*& TangensTable = Tables.TangensTable;
inline int16_t*& HeightTable = Tables.HeightTable;
inline auto& FloorInvCosTable = Tables.FloorInvCosTable;
inline auto& FloorRowTable = Tables.FloorRowTable;
inline int32_t*& FloorSinusTable = Tables.FloorSinusTable;
inline int32_t*& FloorCosinusTable = Tables.FloorCosinusTable;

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
