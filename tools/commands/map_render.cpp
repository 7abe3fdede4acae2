// qvntool map render: a level file drawn from above, with the colours of the
// data set it is played with.
#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/platform.h"
#include "tools/commands/commands.h"
#include "tools/commands/data_options.h"
#include "tools/formats/file_bytes.h"
#include "tools/formats/level_file.h"
#include "tools/formats/level_text.h"
#include "tools/pictures/level_picture.h"
#include "tools/pictures/png_image.h"
#include "tools/pictures/texture_colours.h"

namespace qvn::tool {

namespace {

struct MapRenderOptions {
  std::string level, output;
  std::optional<std::filesystem::path> data;
};

MapRenderOptions ParseMapRenderOptions(const Args& args) {
  MapRenderOptions o;
  OptionsSeen seen;
  for (size_t i = 0; i < args.size(); ++i) {
    // Only words with a dash are noted, so naming the same level twice is reported as more than
    // one level file, not as a repeated option.
    if (!args[i].empty() && args[i][0] == '-') seen.Note(args[i]);
    if (TakeDataOption(args, i, o.data)) continue;
    if (args[i] == "-o") o.output = OptionValue(args, i, "a file name");
    else if (!args[i].empty() && args[i][0] == '-') throw UsageError{"unknown option " + Quoted(args[i])};
    else if (o.level.empty()) o.level = args[i];
    else throw UsageError{"one level file at a time"};
  }
  if (o.level.empty() || o.output.empty()) throw UsageError{"render needs MAP and -o FILE.png"};
  if (!o.output.ends_with(".png")) throw UsageError{"FILE must end in .png, not " + Quoted(o.output)};
  return o;
}

void Warn(const std::string& subject, const std::string& text) {
  std::fprintf(stderr, "qvntool: %s: warning: %s\n", EscapedPath(subject).c_str(), OneLine(text).c_str());
}

}  // namespace

int MapRender(const Args& args) {
  const MapRenderOptions o = ParseMapRenderOptions(args);
  // Comes before the level is read, so that the picture cannot replace the level it is drawn from.
  RefuseSameFile(o.output, {o.level});
  const LevelMapRecord level = ReadLevelFile(o.level);
  const std::filesystem::path data = ToolDataDirectory(o.data);
  SlotColours slots;
  try {
    slots = LoadSlotColours(data, level);
  } catch (const std::runtime_error& e) {
    // Without a palette there is no data set to take colours from.
    if (FindDataFile(data, "qvntut8.pal").empty()) throw MissingDataError{e.what(), data};
    // The palette is there, so the failure has another cause, and its own message says more than a
    // hint about a missing data set.
    throw;
  }

  // Marks the codes that occur in the level, so that a slot with a problem is reported once, and
  // only when some cell uses it. Code 0 may be marked too, but the loop over the slots starts at
  // 1.
  bool used[TextureSlotCount + 1] = {};
  for (const auto& column : level.Cells)
    for (uint8_t code : column) used[code] = true;
  for (int slot = 1; slot <= TextureSlotCount; ++slot) {
    const SlotColour& s = slots[slot];
    if (s.problem.empty() || !used[slot]) continue;
    // A problem that comes with no file name is reported against the level itself, any other
    // against the file in the data directory.
    const std::string subject = s.file.empty() ? o.level : (data / s.file).string();
    Warn(subject, s.problem + "; the cells of code " + std::to_string(slot) +
                      " are drawn in the striped fallback colour");
  }
  // Cells is indexed by column, then row, both from 0, while the start cell counts from 1: (7, 6)
  // is read from Cells[6][5]. Neither warning below stops the drawing.
  const uint8_t start = level.Cells[StartCellX - 1][StartCellY - 1];
  if (!Passable(start)) Warn(o.level, "the start cell (7, 6) is a wall; no cell is reachable");
  else if (start != CellEmpty) Warn(o.level, "the start cell (7, 6) is not empty; the player starts inside it");

  // The picture is given the file name without its directories: for maps/a.map that is a.map.
  WritePng(o.output, DrawLevelPicture(level, slots, std::filesystem::path(o.level).filename().string()));
  return 0;
}

}  // namespace qvn::tool
