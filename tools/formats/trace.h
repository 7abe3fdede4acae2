// One line of a run's trace: the state the frame loop leaves after a pass.
//   F X Y A TS MS SX SY ICE IH FT OCX OCY DC [cx,cy,slide,state,timer ...]
#pragma once

#include <string>

namespace qvn::tool {

std::string TraceLine();

}  // namespace qvn::tool
