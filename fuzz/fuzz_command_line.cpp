// The command lines of both programs: qvntut8's (the platform's options come
// off, the rest goes to the engine) and qvntool play's. The input is the
// arguments, separated by NUL bytes. Any arguments give options or a
// one-line refusal; the engine sees exactly the arguments that are not the
// platform's, in their order.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "shell/command_line.h"
#include "tools/commands/play_options.h"

using namespace qvn;

namespace {

std::vector<std::string> Arguments(const uint8_t* data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size && args.size() <= 32; ++i) {
    if (data[i] == 0) args.emplace_back();
    else args.back() += static_cast<char>(data[i]);
  }
  return args;
}

bool IsOneLine(const std::string& message) {
  return !message.empty() && message.find('\n') == std::string::npos;
}

// The platform's options: those with two dashes, and -h.
bool IsOption(const std::string& a) { return a.rfind("--", 0) == 0 || a == "-h"; }

bool TakesValue(const std::string& a, bool play) {
  if (a == "--fps" || a == "--data" || a == "--screenshots" || a == "--config") return true;
  return play && (a == "--demo" || a == "--record" || a == "--dump" || a == "--trace");
}

// What the engine must get: every argument that is not an option or an
// option's value (qvntool play refuses those), and
// everything after a lone "--".
std::vector<std::string> ExpectedEngineArgs(const std::vector<std::string>& args, bool play) {
  std::vector<std::string> engine;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") {
      engine.insert(engine.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    }
    if (TakesValue(args[i], play)) ++i;
    else if (!IsOption(args[i])) engine.push_back(args[i]);
  }
  return engine;
}

void CheckPace(const PlatformOptions& options) {
  if (options.pace && options.pace->mode == FramePace::Mode::Rate)
    fuzz::Check(options.pace->rate >= 1 && options.pace->rate <= MaxFrameRate,
                "a chosen rate lies within 1..1000");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> args = Arguments(data, size);

  PlatformOptions options;
  try {
    const std::vector<std::string> engine = SplitCommandLine(args, options);
    fuzz::Check(engine == ExpectedEngineArgs(args, false), "the engine gets the arguments that are not the platform's");
    CheckPace(options);
    for (const auto& dir : {options.dataDirectory, options.screenshotDirectory}) {
      std::error_code ec;
      if (dir) fuzz::Check(std::filesystem::is_directory(*dir, ec), "--data and --screenshots name directories");
    }
    fuzz::CountAccepted();
  } catch (const OptionError& e) {
    fuzz::Check(IsOneLine(e.message), "a refused command line is said in one line");
  }

  try {
    const tool::PlayOptions play = tool::ParsePlayOptions(args);
    CheckPace(play.platform);
    fuzz::Check(play.programArgs == ExpectedEngineArgs(args, true), "the program gets what follows --");
  } catch (const tool::UsageError& e) {
    fuzz::Check(IsOneLine(e.message), "a refused play command line is said in one line");
  }
  return 0;
}
