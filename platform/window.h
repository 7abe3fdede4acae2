// The window backend: a desktop window for mode 13h, the terminal for text.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace qvn {

std::unique_ptr<Platform> MakeWindowPlatform();

}  // namespace qvn
