#pragma once

namespace qvn::reference {

// Draws one scaled texture slice per view column from ColumnHits.
void DrawWalls();

}  // namespace qvn::reference
