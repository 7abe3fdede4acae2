#pragma once

namespace qvn {

// Draws one scaled texture slice per view column from ColumnHits.
void DrawWalls();

}  // namespace qvn
