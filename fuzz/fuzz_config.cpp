// Settings files: any text gives settings or is refused with one line that
// names the file and a line of it; what is accepted is in range, binds only
// the game's keys and never a key the window keeps, and the browser's
// reading (only the bindings) accepts whatever the full one does, with the
// same bindings.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "shell/config_file.h"

using namespace qvn;

namespace {

bool IsGameKeyUsage(KeyUsage usage) {
  for (int k = 0; k < GameKeyCount; ++k)
    if (GameKeyUsage(static_cast<GameKey>(k)) == usage) return true;
  return false;
}

// The error names the file and, but for the file as a whole, a line of it.
void CheckError(const ConfigError& e, const std::string& text) {
  const std::string& m = e.message;
  fuzz::Check(!m.empty() && m.find('\n') == std::string::npos, "a refusal is one line");
  fuzz::Check(m.rfind("fuzz.conf:", 0) == 0, "a refusal names the file");
  const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  const size_t line = std::stoul(m.substr(10));
  fuzz::Check(line >= 1 && line <= lines, "a refusal names a line of the file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ConfigSettings full, bindings;
  bool fullAccepted = false;
  try {
    full = ParseConfig(text, "fuzz.conf");
    fullAccepted = true;
  } catch (const ConfigError& e) {
    CheckError(e, text);
  }
  try {
    bindings = ParseConfig(text, "fuzz.conf", ConfigScope::Bindings);
  } catch (const ConfigError& e) {
    fuzz::Check(!fullAccepted, "what the program accepts, the browser accepts");
    CheckError(e, text);
    return 0;
  }
  if (!fullAccepted) return 0;
  fuzz::CountAccepted();
  if (full.pace && full.pace->mode == FramePace::Mode::Rate)
    fuzz::Check(full.pace->rate >= 1 && full.pace->rate <= MaxFrameRate, "a rate lies within 1..1000");
  for (size_t key = 0; key < full.bindings.keyActsAs.size(); ++key) {
    const KeyUsage to = full.bindings.keyActsAs[key];
    if (to == 0) continue;
    fuzz::Check(IsGameKeyUsage(to), "a key is bound only to a game key");
    fuzz::Check(ReservedKeyUse(static_cast<KeyUsage>(key)).empty(), "the window's keys are never bound");
  }
  fuzz::Check(full.bindings.keyActsAs == bindings.bindings.keyActsAs && full.bindings.pad == bindings.bindings.pad,
              "both readings bind alike");
  return 0;
}
