// qvntool map: level files to and from their text form, and drawn from above.
#include <cstdio>

#include "tools/commands/commands.h"
#include "tools/formats/file_bytes.h"
#include "tools/formats/level_file.h"
#include "tools/formats/level_text.h"

namespace qvn::tool {

namespace {

// One input file and an optional "-o FILE", in any order.
struct InOut {
  std::string in, out;
};

// An empty `in` or `out` means that word was not given, and each caller decides which of the two
// it needs. A lone "-" is refused as an unknown option, since it starts with a dash.
InOut ParseInOut(const Args& args, const char* oneAtATime) {
  InOut io;
  OptionsSeen seen;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o") {
      seen.Note(args[i]);
      io.out = OptionValue(args, i, "a file name");
    } else if (!args[i].empty() && args[i][0] == '-') {
      throw UsageError{"unknown option " + Quoted(args[i])};
    } else if (io.in.empty()) {
      io.in = args[i];
    } else {
      throw UsageError{oneAtATime};
    }
  }
  return io;
}

int Compile(const Args& args) {
  const auto [in, out] = ParseInOut(args, "one level text at a time");
  if (in.empty() || out.empty()) throw UsageError{"compile needs TEXT and -o MAP"};
  RefuseSameFile(out, {in});
  CompiledLevel compiled = CompileLevelText(ReadFileText(in), in);
  // Warnings go to standard error only: the level is still written and the exit code stays 0.
  for (const LevelDiagnostic& w : compiled.warnings)
    std::fprintf(stderr, "qvntool: %s\n", FormatDiagnostic(in, w.line, w.column, w.message).c_str());
  // The bytes of the record in memory are the file, so a change to its members or padding changes
  // the file format.
  WriteFileBytes(out, &compiled.level, sizeof compiled.level);
  return 0;
}

int Show(const Args& args) {
  const auto [in, out] = ParseInOut(args, "one level file at a time");
  if (in.empty()) throw UsageError{"show needs a MAP"};
  if (!out.empty()) RefuseSameFile(out, {in});
  // The whole text is made before the output is touched, so a level that fails to load leaves an
  // existing FILE as it was.
  const std::string text = LevelToText(ReadLevelFile(in));
  if (out.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
  else WriteFileText(out, text);
  return 0;
}

}  // namespace

int Map(const Args& args) {
  if (args.empty()) throw UsageError{"map needs 'compile', 'show' or 'render'"};
  // Drops the subcommand's name; the check for no arguments above keeps begin() + 1 valid.
  Args rest(args.begin() + 1, args.end());
  if (args[0] == "compile") return Compile(rest);
  if (args[0] == "show") return Show(rest);
  if (args[0] == "render") return MapRender(rest);
  throw UsageError{"unknown map command " + Quoted(args[0])};
}

}  // namespace qvn::tool
