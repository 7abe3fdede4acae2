// Key scripts: any text either parses or is refused with a KeyScriptError, and
// a parsed script survives formatting and parsing again unchanged.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "tools/formats/key_script_file.h"

using namespace qvn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  KeyScript script;
  try {
    script = ParseKeyScript(text, "fuzz.keys");
  } catch (const KeyScriptError& e) {
    // The name handed to ParseKeyScript must open the message; a refusal ends the input here,
    // uncounted.
    fuzz::Check(std::string_view(e.what()).starts_with("fuzz.keys:"), "an error names the script");
    return 0;
  }
  for (size_t i = 0; i < script.events.size(); ++i) {
    fuzz::Check(script.events[i].frame <= INT32_MAX, "frames stay within 0..2147483647");
    // The i == 0 test comes first so that events[i - 1] is not read before the start. Equal frames
    // pass: 5, 5, 7 is in order, 5, 4 is not.
    fuzz::Check(i == 0 || script.events[i - 1].frame <= script.events[i].frame,
                "events come in frame order");
  }
  fuzz::CountAccepted();
  const std::string formatted = FormatKeyScript(script);
  KeyScript again;
  try {
    again = ParseKeyScript(formatted, "formatted");
  } catch (const KeyScriptError& e) {
    // Fail does not return, so past this point again holds a parsed script.
    fuzz::Fail(std::string("a formatted script is refused: ") + e.what());
  }
  fuzz::Check(again == script, "format then parse gives the same script");
  // Compares texts, not scripts: two equal scripts must also be written identically.
  fuzz::Check(FormatKeyScript(again) == formatted, "formatting is stable");
  return 0;
}
