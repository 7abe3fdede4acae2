/*
 * Compiles the level text built into the tool, joins it with generated pictures and a palette into
 * a list of named byte blocks, and hands that list to WriteFilesInto. The level comes first
 * because the texture files take their names from it. A compile warning or an unnamed wall texture
 * throws while the list is still being made, so nothing has been written by then.
 */
#include "tools/art/default_data_set.h"

#include <stdexcept>

#include "platform/run_error.h"
#include "text/escaped.h"
#include "tools/art/art.h"
#include "tools/formats/file_bytes.h"
#include "tools/formats/level_text.h"
#include "world/level.h"
#include "world/texture_slots.h"

namespace qvn::tool {

extern const unsigned char DefaultLevel[];
extern const std::size_t DefaultLevelSize;

namespace {

CompiledLevel DefaultLevelCompiled() {
  CompiledLevel compiled = CompileLevelText(std::string(DefaultLevelText()), "data/levels/default.txt");
  // The shipped level has to be playable as it stands.
  if (!compiled.warnings.empty())
    throw std::runtime_error(FormatDiagnostic("data/levels/default.txt", compiled.warnings[0].line,
                                              compiled.warnings[0].column, compiled.warnings[0].message));
  // Entries count from 1 and the array from 0; a name whose first byte is 0 counts as no name.
  for (int entry = 1; entry <= 4; ++entry)
    if (compiled.level.TextureNames[entry - 1][0] == 0)
      throw std::runtime_error("data/levels/default.txt: the default level must name wall texture " +
                               std::to_string(entry));
  return compiled;
}

}  // namespace

std::string_view DefaultLevelText() {
  return std::string_view(reinterpret_cast<const char*>(DefaultLevel), DefaultLevelSize);
}

std::vector<DataFile> DefaultDataSet() {
  CompiledLevel compiled = DefaultLevelCompiled();
  // The record's bytes in memory are the map file's contents, so a change to its layout changes
  // the file format.
  const uint8_t* level = reinterpret_cast<const uint8_t*>(&compiled.level);
  std::vector<DataFile> files;
  files.push_back({"qvntut8.map", std::vector<uint8_t>(level, level + sizeof compiled.level)});
  files.push_back({"qvntut8.pal", art::MakePalette()});
  for (int slot = 1; slot <= 8; ++slot) {
    std::string name = SlotFileName(compiled.level, slot);
    files.push_back({name, EncodePicture(art::MakeTexture(slot))});
  }
  files.push_back({"bkg.vga", EncodePicture(art::MakeBackground())});
  return files;
}

std::vector<std::filesystem::path> WriteDefaultDataSet(const std::filesystem::path& dir, bool force) {
  return WriteFilesInto(dir, DefaultDataSet(), force);
}

}  // namespace qvn::tool
