// The lookup tables built once at start-up, so that a frame needs only
// look-ups, integer arithmetic and a few additions.
#pragma once

#include <cstdint>

namespace qvn {

inline constexpr int ViewColumns = 218;
inline constexpr int AngleTableEntries = 1921;  // room for angles 0..1920; 0..1302 are used
inline constexpr int HeightTableEntries = 9051;  // distances 0..9050

extern int16_t FisheyeTable[ViewColumns];
extern double* YNextTable;
extern double* XNextTable;
extern double* TangensTable;
extern int16_t* HeightTable;
extern int32_t FloorInvCosTable[ViewColumns];
extern int32_t FloorRowTable[201];
extern int32_t* FloorSinusTable;
extern int32_t* FloorCosinusTable;

extern const long double FloorAngleBias;

double TanDeg(double degrees);
double SinDeg(double degrees);

// Allocates the six blocks, fills all nine tables and prints the progress lines.
void BuildTables();
// Releases the six blocks with their allocated sizes.
void ReleaseTables();

}  // namespace qvn
