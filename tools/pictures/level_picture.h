// A whole level from above: one square per cell in its texture's mean
// colour, the doors, the start cell and its facing, a ruler every 10 cells,
// and the empty cells the player can never reach shaded.
#pragma once

#include <string>

#include "tools/checks/reachable_cells.h"
#include "tools/pictures/png_image.h"
#include "tools/pictures/rgb_canvas.h"
#include "tools/pictures/texture_colours.h"
#include "world/level.h"

namespace qvn::tool {

inline constexpr int LevelCellPixels = 7;
// Where cell (x, y), 1-based, lies in the picture.
Rect LevelCellRect(int x, int y);

// `title` names the level in the picture. A slot with a problem is drawn
// in FallbackColour with stripes, and the legend says why.
RgbImage DrawLevelPicture(const LevelMapRecord& level, const SlotColours& slots,
                          const std::string& title);

}  // namespace qvn::tool
