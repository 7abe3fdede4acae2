// `qvntool map show` on arbitrary files: it refuses a file that is short or
// holds a cell code above 8, and otherwise writes a text that compiles back to
// the file's level (names and cells; the bytes after each name are not kept).
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tools/commands/commands.h"
#include "tools/formats/level_text.h"

using namespace qvn;
using namespace qvn::tool;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& dir = fuzz::ScratchDir();
  const std::string in = (dir / "fuzz.map").string(), out = (dir / "shown.txt").string();
  fuzz::WriteFile(in, data, size);
  std::filesystem::remove(out);

  bool valid = size >= static_cast<size_t>(LevelFileSize);
  for (size_t i = offsetof(LevelMapRecord, Cells); valid && i < static_cast<size_t>(LevelFileSize); ++i)
    valid = data[i] <= MaxCellCode;

  int status = -1;
  try {
    // It warns about bytes past the level on standard error; that is not the point here.
    fuzz::QuietStderr quiet;
    status = Map({"show", in, "-o", out});
  } catch (const std::runtime_error& e) {
    fuzz::Check(!valid, "a level file of codes 0..8 is refused");
    fuzz::Check(std::string(e.what()).starts_with(in + ": "), "the refusal names the file");
    return 0;
  }
  fuzz::Check(valid && status == 0, "a short level file or one with codes above 8 is shown");

  fuzz::CountAccepted();
  CompiledLevel back;
  try {
    back = CompileLevelText(fuzz::ReadFileText(out), out);
  } catch (const LevelTextError& e) {
    fuzz::Fail(std::string("the shown text does not compile: ") + e.what());
  }
  LevelMapRecord file;
  std::memcpy(&file, data, sizeof file);
  fuzz::Check(std::memcmp(back.level.Cells, file.Cells, sizeof file.Cells) == 0,
              "the shown text holds the file's cells");
  for (int entry = 0; entry < LevelHeaderMaxEntries; ++entry) {
    const uint8_t length = file.TextureNames[entry][0];
    fuzz::Check(back.level.TextureNames[entry][0] == length &&
                    std::memcmp(back.level.TextureNames[entry] + 1, file.TextureNames[entry] + 1, length) == 0,
                "the shown text holds the file's texture names");
  }
  return 0;
}
