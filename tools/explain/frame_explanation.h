// How the engine made the frame it drew last, column by column, as numbers:
// each ray's angle, both tracers' walks line by line (traced again with the
// walk written down, and checked against the frame's own records), the
// winner, the height and how it was found, the texture column and the
// slice's rows; the door table; and, for any floor or ceiling pixel, the
// ground point it shows. Needs nothing but the engine, so that the lesson
// page, built for the browser, explains with this same code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "raycast/tracers.h"
#include "raycast/viewcast.h"
#include "world/door_table.h"

namespace qvn::tool {

// Whether the view cast looked column c's height up rather than
// interpolating it: the first and last column of every run, and column 217.
bool HeightIsExact(const ViewCastDetail& cast, int c);

struct TracerStory {
  bool called = false;  // false at the angles the view cast leaves this tracer out
  uint8_t code = 0;     // 0: it found nothing
  TraceHit hit{};
  uint32_t distance = NoHitDistance;  // IntSqrt of the squared distance to the hit
  TraceWalk walk{};
};

struct ColumnStory {
  int column = 0;
  int16_t rayAngle = 0;
  TracerStory x, y;  // TraceXLines and TraceYLines
  ColumnHit record{};  // the frame's own record of the column
  uint16_t hitX = 0, hitY = 0;
  // The height: the distance times the column's fisheye factor, shifted
  // right by 10, indexes the height table.
  int16_t fisheye = 0;
  uint32_t correctedDistance = 0;  // the index, kept within the table
  int16_t tableHeight = 0;         // what the table gives at that index
  bool exact = true;
  // The run of columns showing the same face, and for an interpolated
  // column the two exact columns its height lies between, in 16.16 fixed
  // point: acc = height(from) * 65536 + (column - from) * step.
  int runFirst = 0, runLast = 0;
  int fromColumn = 0, toColumn = 0;
  int16_t fromHeight = 0, toHeight = 0;
  int32_t step = 0, acc = 0;
  // The slice: texture slot and the column drawn from it, the texture step
  // in 8.8 fixed point, the rows the slice would span and those drawn, and
  // the texture row it starts at when cut at the window's top.
  int textureColumn = 0;
  int textureStep = 0;
  int sliceTop = 0, firstRow = 0, rowsDrawn = 0, skippedTextureRows = 0;
  // What the floor caster takes for the column: the ray's sine and cosine,
  // 1024 / cos of its angle from the view direction, and the band's top row.
  int32_t floorSine = 0, floorCosine = 0, floorInvCos = 0;
  int floorTopRow = 0;
};

struct FrameExplanation {
  int16_t x = 0, y = 0, angle = 0;
  int frame = 0;  // 0 for a frame drawn from a pose
  bool floor = true;
  uint8_t floorTexture = 0;
  int16_t firstRayAngle = 0;
  uint16_t anglesPerTurn = 0;
  int firstColumn = 0, lastColumn = ViewColumns - 1;
  std::vector<ColumnStory> columns;  // firstColumn .. lastColumn
  std::vector<uint16_t> runStarts;   // with the closing 217
  DoorTableState doors{};
  std::string textureFiles[9];  // by slot; empty where none
  std::vector<int32_t> floorRowDistances;  // rows 100 to 192 of the floor band, when there is a floor
};

// The frame the engine drew last from (x, y, angle), on the grid and door
// table it was drawn from, for columns first .. last. Throws
// std::logic_error should a column traced again not give the frame's record.
FrameExplanation ExplainFrame(int16_t x, int16_t y, int16_t angle, bool floor, int first = 0,
                              int last = ViewColumns - 1);

// A pixel of the view window that shows floor or ceiling, and the ground
// point behind it; nullopt for a pixel outside the window or on a wall slice.
struct FloorPixelStory {
  int screenX = 0, screenY = 0, column = 0;
  bool ceiling = false;
  int row = 0;                // the floor row whose texel it shares (200 - the row, for the ceiling)
  int16_t rayAngle = 0;
  int32_t rowDistance = 0;    // along the view direction, in 1/1024 world units
  int32_t invCos = 0;         // the column's 1024 / cos
  uint32_t distance = 0;      // along the ray, in 1/1024 world units
  int32_t sine = 0, cosine = 0;
  int32_t worldX = 0, worldY = 0;  // the ground point, rounded down to whole units
  int textureRow = 0, textureColumn = 0;
  uint8_t slot = 0;   // the floor's (normal or icy) or the ceiling's
  uint8_t texel = 0;  // the colour it took
};
std::optional<FloorPixelStory> ExplainFloorPixel(int16_t x, int16_t y, int16_t angle, int screenX,
                                                 int screenY);

}  // namespace qvn::tool
