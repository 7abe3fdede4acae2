// The engine's state as the overlay of the window and the page shows it.
#pragma once

#include "platform/overlay_view.h"

namespace qvn {

// Fills `view` from the frame drawn last: the pose it was drawn from, its
// rays, the grid around the player and the door table as they were then,
// which is what they are while the frame is presented. Reads the engine's
// state and changes nothing. The program's main and qvntool play install it
// with Platform::SetOverlaySource.
void DescribeFrameForOverlay(OverlayView& view);

}  // namespace qvn
