// qvntut8 in a browser page: the data set in /data, the command line from
// the page's address.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/web.h"
#include "shell/driver.h"
#include "shell/overlay_source.h"

int main(int argc, char** argv) {
  std::unique_ptr<qvn::Platform> platform = qvn::MakeWebPlatform();
  platform->SetArguments(std::vector<std::string>(argv + 1, argv + argc));
  platform->SetDataDirectory("/data");
  platform->SetOverlaySource(&qvn::DescribeFrameForOverlay);
  qvn::InstallPlatform(platform.get());
  const int code = qvn::RunProgram();
  qvn::InstallPlatform(nullptr);
  platform.reset();
  // Once the program has been suspended, a value returned from main no
  // longer reaches the page; exit hands it over.
  std::exit(code);
}
