// How qvntool play opens a window. The qvntool executable sets the factory
// when it is built with a window backend, so the tool library itself never
// links one.
#pragma once

#include <memory>

#include "platform/platform.h"
#include "platform/window.h"

namespace qvn::tool {

using WindowFactory = std::unique_ptr<Platform> (*)(const WindowSettings&);

// nullptr in a build without a window.
extern WindowFactory MakeWindow;

}  // namespace qvn::tool
