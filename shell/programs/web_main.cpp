// qvntut8 in a browser page: the data set in /data, the command line from
// the page's address, and the bindings of a settings file dropped among the
// data files.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/web.h"
#include "shell/config_file.h"
#include "shell/driver.h"
#include "shell/overlay_source.h"

int main(int argc, char** argv) {
  std::unique_ptr<qvn::Platform> platform = qvn::MakeWebPlatform();
  platform->SetArguments(std::vector<std::string>(argv + 1, argv + argc));
  platform->SetDataDirectory("/data");
  platform->SetOverlaySource(&qvn::DescribeFrameForOverlay);
  // The page has its own pace and saves its own pictures: of a settings file
  // it takes the keys and gamepad controls.
  const std::filesystem::path settings = qvn::FindDataFile("/data", "qvntut8.conf");
  if (!settings.empty()) {
    try {
      platform->SetBindings(qvn::LoadConfig(settings, qvn::ConfigScope::Bindings).bindings);
    } catch (const qvn::ConfigError& e) {
      platform->ReportError(e.message);
      std::exit(2);
    }
  }
  qvn::InstallPlatform(platform.get());
  const int code = qvn::RunProgram();
  qvn::InstallPlatform(nullptr);
  platform.reset();
  // Once the program has been suspended, a value returned from main no
  // longer reaches the page; exit hands it over.
  std::exit(code);
}
