/*
 * Writes one level both as text and as raw record bytes, so a test can convert either file and
 * compare it with the other.
 */
#include "tests/support/tool_inputs.h"

#include "tests/support/test_data.h"
#include "tools/art/art.h"
#include "tools/formats/level_text.h"

namespace qvn::test {

void WriteToolInputs(const std::filesystem::path& dir) {
  const std::string text = tool::LevelToText(ClosedLevel());
  WriteBytes(dir / "l.txt", Bytes(text.begin(), text.end()));
  WriteBytes(dir / "l.map", LevelBytes(ClosedLevel()));
  WriteBytes(dir / "p.pal", art::MakePalette());
}

}  // namespace qvn::test
