// Integer division that rounds toward minus infinity, for the pictures from
// above, where world points left of or above their origin must still land
// in the right pixel.
#pragma once

namespace qvn {

// a / b rounded down; b > 0.
inline int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace qvn
