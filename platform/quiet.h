// A headless backend that also keeps quiet: for tools that run parts of the
// program, where the tables' progress lines are not the tool's output.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace qvn {

class QuietPlatform final : public Platform {
 public:
  int ConsoleWrite(std::string_view) override { return 0; }
};

}  // namespace qvn
