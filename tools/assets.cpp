// qvntool assets: the default data set, made from nothing but this tool.
#include "tools/assets.h"

#include <cstdio>
#include <stdexcept>

#include "tools/art.h"
#include "tools/commands.h"
#include "tools/file_bytes.h"
#include "tools/level_text.h"
#include "world/level.h"

namespace qvn::tool {

extern const unsigned char DefaultLevel[];
extern const std::size_t DefaultLevelSize;

namespace {

// Indexed by slot - 5: slot 5 takes the first name and slot 8 the last. Slots 1 to 4 are named by
// the level instead.
const char* const SlotFiles[] = {"QVNTEX5.VGA", "QVNTEX6.VGA", "QVNTEX7.VGA", "QVNTEX8.VGA"};

CompiledLevel DefaultLevelCompiled() {
  CompiledLevel compiled = CompileLevelText(std::string(DefaultLevelText()), "data/levels/default.txt");
  // The shipped level has to be playable as it stands.
  if (!compiled.warnings.empty())
    throw std::runtime_error(FormatDiagnostic("data/levels/default.txt", compiled.warnings[0].line,
                                              compiled.warnings[0].column, compiled.warnings[0].message));
  for (int entry = 1; entry <= 4; ++entry)
    if (compiled.level.TextureNames[entry - 1][0] == 0)
      throw std::runtime_error("data/levels/default.txt: the default level must name wall texture " +
                               std::to_string(entry));
  return compiled;
}

}  // namespace

std::string_view DefaultLevelText() {
  // The length is passed along, so the text needs no terminating zero.
  return std::string_view(reinterpret_cast<const char*>(DefaultLevel), DefaultLevelSize);
}

// Compiles the level only to learn its four texture names. The order here is kept by hand, so a
// change to what WriteDefaultDataSet writes has to be made here too.
std::vector<std::string> DefaultDataSetFiles() {
  CompiledLevel compiled = DefaultLevelCompiled();
  std::vector<std::string> files = {"qvntut8.map", "qvntut8.pal"};
  for (int entry = 1; entry <= 4; ++entry) files.push_back(TextureName(compiled.level, entry));
  files.insert(files.end(), std::begin(SlotFiles), std::end(SlotFiles));
  files.push_back("bkg.vga");
  return files;
}

void WriteDefaultDataSet(const std::filesystem::path& dir) {
  // Compiled before the directory is made, so a level that fails leaves the disk untouched.
  CompiledLevel compiled = DefaultLevelCompiled();
  std::error_code ec;
  // A directory that already exists sets no error, so writing into it again passes.
  std::filesystem::create_directories(dir, ec);
  if (ec) throw std::runtime_error(dir.string() + ": cannot create the directory: " + ec.message());
  WriteFileBytes(dir / "qvntut8.map", &compiled.level, sizeof compiled.level);
  WriteFileBytes(dir / "qvntut8.pal", art::MakePalette());
  for (int slot = 1; slot <= 8; ++slot) {
    // Slot 3 takes the level's third name, slot 6 takes SlotFiles[1].
    std::string name = slot <= 4 ? TextureName(compiled.level, slot) : SlotFiles[slot - 5];
    WriteFileBytes(dir / name, EncodePicture(art::MakeTexture(slot)));
  }
  WriteFileBytes(dir / "bkg.vga", EncodePicture(art::MakeBackground()));
}

int Assets(const Args& args) {
  // The count is tested first because args[0] exists only then. A leading '-' is refused so that a
  // mistyped option does not become a directory name.
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') throw UsageError{"assets needs one DIR"};
  WriteDefaultDataSet(args[0]);
  return 0;
}

}  // namespace qvn::tool
