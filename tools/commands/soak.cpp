// qvntool soak: the real program, headless, under a seeded random key storm,
// with the world's invariants checked after every pass of the frame loop.
#include <cstdio>
#include <optional>
#include <string>

#include "control/keyboard.h"
#include "platform/headless.h"
#include "shell/driver.h"
#include "tools/checks/key_storm.h"
#include "tools/checks/world_invariants.h"
#include "shell/program_usage.h"
#include "tools/commands/commands.h"
#include "tools/commands/data_options.h"

namespace qvn::tool {

namespace {

struct SoakOptions {
  uint64_t seed = 1;
  uint32_t frames = 1000000;
  std::optional<std::filesystem::path> data;
};

SoakOptions ParseSoakOptions(const Args& args) {
  SoakOptions o;
  OptionsSeen seen;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Noted before it is parsed, so this covers the shared data option as well as soak's own. A
    // value is not noted, because OptionValue has moved i past it.
    seen.Note(a);
    if (TakeDataOption(args, i, o.data)) continue;
    if (a == "--seed") o.seed = ParseNumber<uint64_t>(OptionValue(args, i, "a number"), 0, UINT64_MAX, "--seed");
    else if (a == "--frames") o.frames = ParseNumber<uint32_t>(OptionValue(args, i, "a number"), 1, 100000000, "--frames");
    else throw UsageError{"unknown option " + Quoted(a)};
  }
  return o;
}

}  // namespace

// Returns the program's own code when that is not 0, 1 when an invariant broke or the run came up
// short, and 0 otherwise. The storm is built from the seed and frame count alone, and the seed is
// printed either way so that a run can be repeated.
int Soak(const Args& args) {
  const SoakOptions o = ParseSoakOptions(args);
  HeadlessPlatform platform;
  const std::filesystem::path data = ToolDataDirectory(o.data);
  platform.SetDataDirectory(data);
  platform.SetDemo(KeyStorm(o.seed, o.frames));
  InstallPlatform(&platform);

  ResetProgramState();
  WorldInvariants invariants;
  std::vector<std::string> broken;
  RunHooks hooks;
  hooks.afterPass = [&] {
    // A later pass would assign over the first finding, so checking stops once something is
    // broken.
    if (!broken.empty()) return;
    broken = invariants.AfterPass(platform.PresentedFrames());
    // The pass ends the run as Esc would, so that the state stays as found.
    if (!broken.empty()) QuitRequested = true;
  };
  const int code = RunProgram(hooks);
  // The hint about missing data is added only when the platform has no reason of its own for the
  // failed file.
  if (code == ErrorFileNotFound && platform.FileFailureReason().empty()) platform.ReportError(MissingDataHint(data));
  if (code != 0) return code;  // the program has reported its error
  // An early end counts as a failure even with no invariant broken: 400 passes of 1000 frames
  // gives "the run ended after 400 of 1000 frames". After a broken invariant the early end is
  // expected and adds no line.
  if (broken.empty() && invariants.tally().passes != o.frames)
    broken.push_back("the run ended after " + std::to_string(invariants.tally().passes) + " of " +
                     std::to_string(o.frames) + " frames");
  for (const std::string& line : broken)
    std::fprintf(stderr, "qvntool: soak: seed %llu, %s\n", static_cast<unsigned long long>(o.seed), line.c_str());
  if (!broken.empty()) return 1;
  const WorldInvariants::Tally& t = invariants.tally();
  std::printf("soak: seed %llu: %llu frames, every invariant held after every pass; %d cells visited, %llu "
              "doors started, at most %d moving at once, %llu passes with two records of one door, %llu steps "
              "into a wall cell past its corner\n",
              static_cast<unsigned long long>(o.seed), static_cast<unsigned long long>(t.passes), t.cellsVisited,
              static_cast<unsigned long long>(t.doorsStarted), t.mostDoors,
              static_cast<unsigned long long>(t.passesWithSharedCells),
              static_cast<unsigned long long>(t.cornerEntries));
  return 0;
}

}  // namespace qvn::tool
