// The browser backend: mode 13h is a canvas of the page, text mode a block
// of 80 columns beside it; keys come from the page's keyboard events.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace qvn {

std::unique_ptr<Platform> MakeWebPlatform();

}  // namespace qvn
