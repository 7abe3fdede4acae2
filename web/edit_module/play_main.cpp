// The program as the editor's play-tests and shared runs play it: qvntut8
// with the page's backend and the data set in /data, and before the
// program's own arguments three options of qvntool play:
//   --demo KEYS          plays a key script in (a run shared by a link)
//   --record KEYS        writes the run's key events when it ends (a play-test, to share)
//   --start X,Y,ANGLE    a play-test's start instead of the level's
// A bad option or key script ends it with exit code 2 and one report line.
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/web.h"
#include "shell/driver.h"
#include "tools/commands/view_options.h"
#include "tools/formats/key_script_file.h"

namespace {

struct Options {
  std::string record;
  std::optional<qvn::StartPose> start;
  std::vector<std::string> programArgs;
};

// Takes the options off `args` and sets the demo and recording up on `platform`.
Options TakeOptions(const std::vector<std::string>& args, qvn::Platform& platform) {
  Options o;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "--demo") {
      platform.SetDemo(qvn::LoadKeyScript(qvn::tool::OptionValue(args, i, "a key script")));
    } else if (a == "--record") {
      o.record = qvn::tool::OptionValue(args, i, "a file name");
      platform.SetRecording(true);
    } else if (a == "--start") {
      const qvn::tool::Pose pose = qvn::tool::ParsePose(qvn::tool::OptionValue(args, i), "--start");
      o.start = qvn::StartPose{static_cast<uint16_t>(pose.x), static_cast<uint16_t>(pose.y), pose.angle};
    } else {
      break;
    }
  }
  o.programArgs.assign(args.begin() + static_cast<long>(i), args.end());
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<qvn::Platform> platform = qvn::MakeWebPlatform();
  Options options;
  try {
    options = TakeOptions(std::vector<std::string>(argv + 1, argv + argc), *platform);
  } catch (const qvn::tool::UsageError& e) {
    platform->ReportError(e.message);
    std::exit(2);
  } catch (const qvn::KeyScriptError& e) {
    platform->ReportError(e.what());
    std::exit(2);
  }
  platform->SetArguments(options.programArgs);
  platform->SetDataDirectory("/data");
  qvn::InstallPlatform(platform.get());
  qvn::RunHooks hooks;
  hooks.start = options.start;
  int code = qvn::RunProgram(hooks);
  if (!options.record.empty()) {
    std::ofstream out(options.record, std::ios::binary | std::ios::trunc);
    out << qvn::FormatKeyScript(platform->Recorded());
    if (!out.flush()) {
      platform->ReportError(options.record + ": cannot write the recording");
      if (code == 0) code = 1;
    }
  }
  qvn::InstallPlatform(nullptr);
  platform.reset();
  // Once the program has been suspended, a value returned from main no
  // longer reaches the page; exit hands it over.
  std::exit(code);
}
