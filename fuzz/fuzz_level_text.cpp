// Level texts: any text compiles or is refused with a LevelTextError at a real
// position; a compiled level shows as a text that compiles to the same level,
// and a text without escapes or comments is given back byte for byte but for
// its line ends, which show as line feeds.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tools/formats/level_text.h"

using namespace qvn;
using namespace qvn::tool;

namespace {

// Comment lines are not shown, so they move the warnings' lines.
bool SameWarnings(const CompiledLevel& a, const CompiledLevel& b, bool samePlaces) {
  if (a.warnings.size() != b.warnings.size()) return false;
  for (size_t i = 0; i < a.warnings.size(); ++i)
    if ((samePlaces && (a.warnings[i].line != b.warnings[i].line || a.warnings[i].column != b.warnings[i].column)) ||
        a.warnings[i].message != b.warnings[i].message)
      return false;
  return true;
}

// The text as it shows back: each line ended by a line feed alone.
std::string WithLineFeeds(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CompiledLevel compiled;
  try {
    compiled = CompileLevelText(text, "fuzz.txt");
  } catch (const LevelTextError& e) {
    fuzz::Check(e.line >= 1 && e.column >= 1, "an error names a line and column from 1");
    fuzz::Check(std::string(e.what()).starts_with("fuzz.txt:" + std::to_string(e.line) + ":" +
                                                   std::to_string(e.column) + ": "),
                "an error reads FILE:LINE:COL: MESSAGE");
    return 0;
  }
  fuzz::CountAccepted();
  for (const auto& column : compiled.level.Cells)
    for (uint8_t code : column) fuzz::Check(code <= MaxCellCode, "compiled cell codes are 0..8");

  std::string shown;
  try {
    shown = LevelToText(compiled.level);
  } catch (const std::exception& e) {
    fuzz::Fail(std::string("a compiled level cannot be shown: ") + e.what());
  }
  const bool comments = text.starts_with('#') || text.find("\n#") != std::string::npos;
  if (text.find('\\') == std::string::npos && !comments)
    fuzz::Check(shown == WithLineFeeds(text), "a text without escapes or comments shows back unchanged but for its line ends");

  CompiledLevel again;
  try {
    again = CompileLevelText(shown, "fuzz.txt");
  } catch (const LevelTextError& e) {
    fuzz::Fail(std::string("a shown level does not compile: ") + e.what());
  }
  fuzz::Check(std::memcmp(&again.level, &compiled.level, sizeof again.level) == 0,
              "a shown level compiles to the same level");
  fuzz::Check(SameWarnings(again, compiled, !comments), "a shown level has the same warnings");
  fuzz::Check(LevelToText(again.level) == shown, "showing is stable");
  return 0;
}
