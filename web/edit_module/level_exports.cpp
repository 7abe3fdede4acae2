// What the editor and the player's shared links ask of the tools' own code,
// so that the page checks, saves and shares a level with the words and bytes
// of qvntool: the data set check, the level text and its compiler, the
// pictures' colours, and the fragment of a link (but its compression, which
// is the browser's).
//
// The page writes the level it edits (qvn_edit_level, 11792 bytes) and any
// other bytes (qvn_edit_input) into the module's memory, calls a function and
// reads its result (qvn_edit_result). A function returns 0, or 1 with the
// message in the result.
#include <emscripten.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "tables/angles.h"
#include "tools/checks/data_check.h"
#include "tools/checks/reachable_cells.h"
#include "tools/formats/level_text.h"
#include "tools/formats/share_fragment.h"
#include "tools/pictures/texture_colours.h"
#include "world/door_axes.h"
#include "world/level.h"
#include "world/texture_slots.h"

namespace {

using namespace qvn;
using namespace qvn::tool;

constexpr const char* DataDirectory = "/data";

LevelMapRecord level{};
std::vector<uint8_t> input;
std::string result;

int Done(std::string text = {}) {
  result = std::move(text);
  return 0;
}

int Fail(const std::string& message) {
  result = message;
  return 1;
}

std::string Bytes(const void* data, size_t size) { return std::string(static_cast<const char*>(data), size); }

// The name at the front of the input, and the bytes after it.
std::string InputName(size_t nameLength) { return Bytes(input.data(), nameLength); }
std::string InputRest(size_t nameLength) { return Bytes(input.data() + nameLength, input.size() - nameLength); }

std::string Json(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c > 0x7E) {
      // Messages name bytes from outside escaped already; anything else is shown as a code.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Names keep only their own bytes: those after them are not part of a level
// text, and a level opened, edited and saved is the compiled text's.
void ClearAfterNames(LevelMapRecord& l) {
  for (auto& entry : l.TextureNames) std::memset(entry + 1 + entry[0], 0, sizeof entry - 1 - entry[0]);
}

template <class F>
int Guarded(F&& f) {
  try {
    return f();
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE uint8_t* qvn_edit_level() { return reinterpret_cast<uint8_t*>(&level); }
EMSCRIPTEN_KEEPALIVE uint8_t* qvn_edit_input(size_t size) {
  input.resize(size);
  return input.data();
}
EMSCRIPTEN_KEEPALIVE const char* qvn_edit_result() { return result.data(); }
EMSCRIPTEN_KEEPALIVE size_t qvn_edit_result_size() { return result.size(); }
EMSCRIPTEN_KEEPALIVE size_t qvn_edit_max_payload() { return MaxSharePayload; }

// What `qvntool check` finds in the data set with the level as its level
// file, run in the data directory: a JSON array of {error, place, line,
// cells: [x, y, x, y, ...]}, `line` as the tool prints it.
EMSCRIPTEN_KEEPALIVE int qvn_edit_check() {
  return Guarded([] {
    const std::string map = std::string(DataDirectory) + "/qvntut8.map";
    std::ofstream out(map, std::ios::binary | std::ios::trunc);
    if (!out.write(reinterpret_cast<const char*>(&level), sizeof level).flush()) return Fail(map + ": cannot be written");
    out.close();
    if (chdir(DataDirectory) != 0) return Fail(std::string(DataDirectory) + ": cannot be entered");
    std::string json = "[";
    for (const Finding& f : CheckDataSet(".")) {
      if (json.size() > 1) json += ",";
      json += "{\"error\":" + std::string(f.error ? "true" : "false") + ",\"place\":" + Json(f.place) +
              ",\"line\":" + Json(FormatFinding(f)) + ",\"cells\":[";
      for (size_t i = 0; i < f.cells.size(); ++i)
        json += (i ? "," : "") + std::to_string(f.cells[i].first) + "," + std::to_string(f.cells[i].second);
      json += "]}";
    }
    return Done(json + "]");
  });
}

// The level as level text, as `qvntool map show` writes it.
EMSCRIPTEN_KEEPALIVE int qvn_edit_text() {
  return Guarded([] { return Done(LevelToText(level)); });
}

// The level file that `qvntool map compile` makes of that text.
EMSCRIPTEN_KEEPALIVE int qvn_edit_map() {
  return Guarded([] {
    const CompiledLevel compiled = CompileLevelText(LevelToText(level), "level");
    return Done(Bytes(&compiled.level, sizeof compiled.level));
  });
}

// The input, a file's name of `nameLength` bytes and then a level text,
// compiled into the level; the result is its warnings, one line each.
EMSCRIPTEN_KEEPALIVE int qvn_edit_compile(size_t nameLength) {
  return Guarded([nameLength] {
    const std::string name = InputName(nameLength);
    const CompiledLevel compiled = CompileLevelText(InputRest(nameLength), name);
    level = compiled.level;
    std::string warnings;
    for (const LevelDiagnostic& w : compiled.warnings) warnings += FormatDiagnostic(name, w.line, w.column, w.message) + "\n";
    return Done(warnings);
  });
}

// The input, a file's name and then a level file, into the level; the result
// is a warning about bytes after the level, if any. Unlike `map show`, codes
// above 8 are taken, for the checks to point out and the maker to paint over.
EMSCRIPTEN_KEEPALIVE int qvn_edit_open_map(size_t nameLength) {
  const std::string name = InputName(nameLength);
  const size_t size = input.size() - nameLength;
  if (size < sizeof level)
    return Fail(name + ": " + std::to_string(size) + " bytes; a level file has " + std::to_string(LevelFileSize));
  std::memcpy(&level, input.data() + nameLength, sizeof level);
  ClearAfterNames(level);
  if (size > sizeof level)
    return Done(name + ": warning: the " + std::to_string(size - sizeof level) + " bytes after the first " +
                std::to_string(LevelFileSize) + " are not part of the level");
  return Done();
}

// Per cell, x major as in the level: 1 reachable from the start, 2 a door
// met along x, 4 a door met along y.
EMSCRIPTEN_KEEPALIVE int qvn_edit_marks() {
  const CellFlags reached = ReachableCells(level);
  std::string marks(GridSize * GridSize, '\0');
  for (int x = 1; x <= GridSize; ++x)
    for (int y = 1; y <= GridSize; ++y) {
      int m = reached[x - 1][y - 1] ? 1 : 0;
      if (level.Cells[x - 1][y - 1] == CellDoor) {
        const DoorAxes axes = DoorAxesOf(level, x, y);
        m |= (axes.alongX ? 2 : 0) | (axes.alongY ? 4 : 0);
      }
      marks[(x - 1) * GridSize + (y - 1)] = static_cast<char>(m);
    }
  return Done(marks);
}

// The eight slots as `map render` colours them, from the data set with the
// level's wall names: a JSON array of {file, problem, colour: [r, g, b]}.
EMSCRIPTEN_KEEPALIVE int qvn_edit_slots() {
  return Guarded([] {
    const SlotColours slots = LoadSlotColours(DataDirectory, level);
    std::string json = "[";
    for (int slot = 1; slot <= TextureSlotCount; ++slot) {
      const SlotColour& s = slots[slot];
      json += std::string(slot > 1 ? "," : "") + "{\"file\":" + Json(EscapeTextureName(s.file)) +
              ",\"problem\":" + Json(s.problem) + ",\"colour\":[" + std::to_string(s.colour.r) + "," +
              std::to_string(s.colour.g) + "," + std::to_string(s.colour.b) + "]}";
    }
    return Done(json + "]");
  });
}

// The texture of `slot` through the palette, 128 x 128 RGBA; empty when its
// picture cannot be read.
EMSCRIPTEN_KEEPALIVE int qvn_edit_texture(int slot) {
  return Guarded([slot] {
    if (slot < 1 || slot > TextureSlotCount) return Fail("no texture slot " + std::to_string(slot));
    std::array<Rgb, 256> shades;
    const SlotColours slots = LoadSlotColours(DataDirectory, level, &shades);
    std::string rgba;
    for (uint8_t texel : slots[slot].texels) {
      const Rgb c = shades[texel];
      rgba += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b), '\xFF'};
    }
    return Done(rgba);
  });
}

// Entry 1..7's name as a level text writes it.
EMSCRIPTEN_KEEPALIVE int qvn_edit_name(int entry) {
  if (entry < 1 || entry > LevelHeaderMaxEntries) return Fail("no texture entry " + std::to_string(entry));
  return Done(EscapeTextureName(TextureName(level, entry)));
}

// The input, a name as a level text writes it, into entry 1..7; empty for none.
EMSCRIPTEN_KEEPALIVE int qvn_edit_set_name(int entry) {
  return Guarded([entry] {
    if (entry < 1 || entry > LevelHeaderMaxEntries) return Fail("no texture entry " + std::to_string(entry));
    const std::string name = UnescapeTextureName(Bytes(input.data(), input.size()), "texture " + std::to_string(entry));
    std::memset(level.TextureNames[entry - 1], 0, sizeof level.TextureNames[entry - 1]);
    SetTextureName(level, entry, name);
    return Done();
  });
}

// The payload of a link to the level, with the input as its key script when
// `withKeys`.
EMSCRIPTEN_KEEPALIVE int qvn_edit_payload(int withKeys) {
  return Guarded([withKeys] {
    SharedLevel shared;
    shared.level.assign(qvn_edit_level(), qvn_edit_level() + sizeof level);
    if (withKeys) shared.keys = Bytes(input.data(), input.size());
    const std::vector<uint8_t> payload = SharePayload(shared);
    return Done(Bytes(payload.data(), payload.size()));
  });
}

// The fragment of the input, a compressed payload.
EMSCRIPTEN_KEEPALIVE int qvn_edit_fragment() {
  return Guarded([] { return Done(FragmentOf(input)); });
}

// The compressed payload of the input, a fragment or a link.
EMSCRIPTEN_KEEPALIVE int qvn_edit_compressed() {
  return Guarded([] {
    const std::vector<uint8_t> compressed =
        CompressedOf(std::string_view(reinterpret_cast<const char*>(input.data()), input.size()));
    return Done(Bytes(compressed.data(), compressed.size()));
  });
}

// The input, a payload, checked: its level into the level, its key script
// (empty for none) the result.
EMSCRIPTEN_KEEPALIVE int qvn_edit_unpack() {
  return Guarded([] {
    const SharedLevel shared = ReadSharePayload(input);
    std::memcpy(&level, shared.level.data(), sizeof level);
    return Done(shared.keys.value_or(""));
  });
}

// The angle of facing right, down, left and up (quarter 0..3), as the
// program's constants make them.
EMSCRIPTEN_KEEPALIVE int qvn_edit_facing_angle(int quarter) {
  InitAngleConstants();
  const uint16_t angles[4] = {Angle0, Angle90, Angle180, Angle270};
  return angles[quarter & 3];
}

}  // extern "C"
