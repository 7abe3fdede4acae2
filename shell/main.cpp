// qvntut8 [-nofloor]: the program in a window.
#include <string>
#include <vector>

#include "platform/window.h"
#include "shell/driver.h"

int main(int argc, char** argv) {
  std::unique_ptr<qvn::Platform> platform = qvn::MakeWindowPlatform();
  platform->SetArguments(std::vector<std::string>(argv + 1, argv + argc));
  qvn::InstallPlatform(platform.get());
  return qvn::RunProgram();
}
