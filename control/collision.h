#pragma once

namespace qvn {

// Applies StepX and StepY with four axis tests against the grid.
void MovePlayer();

}  // namespace qvn
