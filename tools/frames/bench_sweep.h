// The poses of `qvntool bench --sweep`: from a wall to the longest view of
// the level in LevelMap.
#pragma once

#include <vector>

#include "tools/frames/frame_setup.h"

namespace qvn::tool {

// Every third cell of the map that is empty, at its centre in eight
// directions and close to each wall beside it facing that wall; of these,
// `count` poses at even steps of rank from the shortest mean ray to the
// longest, in that order. The same level always gives the same poses.
std::vector<Pose> SweepPoses(int count);

}  // namespace qvn::tool
