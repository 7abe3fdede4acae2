// Writes the fuzz targets' seed inputs: `fuzz_make_seeds DIR` fills
// DIR/<target>/ with a few small valid (and nearly valid) inputs of each kind.
// The committed fuzz/seeds/ were made with it.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/formats/level_text.h"
#include "tools/formats/share_fragment.h"
#include "tools/formats/zlib_stream.h"
#include "world/level.h"

using namespace qvn;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

namespace {

void Write(const fs::path& file, const Bytes& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const fs::path& file, const std::string& text) { Write(file, Bytes(text.begin(), text.end())); }

// x and y count from 1 and x picks the outer index, so cells that differ only in y lie side by
// side; the reference lets callers chain assignments.
uint8_t& At(LevelMapRecord& level, int x, int y) { return level.Cells[x - 1][y - 1]; }

// A closed border, a room with a door and pillars of every code around the start.
LevelMapRecord Furnished() {
  LevelMapRecord level;
  // LevelBytes copies the whole record, so whatever is not set below must still hold a known
  // value, 0.
  std::memset(&level, 0, sizeof level);
  for (int entry = 1; entry <= 4; ++entry) SetTextureName(level, entry, "wall" + std::to_string(entry) + ".vga");
  for (int i = 1; i <= GridSize; ++i) At(level, i, 1) = At(level, i, GridSize) = At(level, 1, i) = At(level, GridSize, i) = 1;
  // The row goes in first because the door then replaces its cell at x = 7.
  for (int x = 4; x <= 11; ++x) At(level, x, 3) = 2;
  At(level, 7, 3) = CellDoor;
  At(level, 10, 8) = 3;
  At(level, 4, 8) = 4;
  At(level, 12, 6) = 6;
  At(level, 12, 7) = 7;
  At(level, 3, 12) = 8;
  for (int y = 20; y <= 90; y += 10) At(level, 50, y) = CellDoor;
  return level;
}

// An open border, a blocked start cell and names that need escapes.
LevelMapRecord Odd() {
  LevelMapRecord level = Furnished();
  SetTextureName(level, 1, "");
  SetTextureName(level, 2, std::string("a\\b\x01\x7f\xff ", 7));
  SetTextureName(level, 7, std::string(255, 'n'));
  At(level, 1, 50) = 0;
  At(level, 7, 6) = 8;
  return level;
}

// The bytes are the record's memory image, so a change to the record's layout changes the seeds
// and has to be matched in CellOffset.
Bytes LevelBytes(const LevelMapRecord& level) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&level);
  return Bytes(p, p + sizeof level);
}

// The header is width - 1 and height - 1, two bytes each, low byte first; one byte a pixel
// follows, row by row. 320 x 3 gives 63, 1, 2, 0 and then 960 pixels.
Bytes Picture(int width, int height) {
  Bytes b = {static_cast<uint8_t>((width - 1) & 0xFF), static_cast<uint8_t>((width - 1) >> 8),
             static_cast<uint8_t>((height - 1) & 0xFF), static_cast<uint8_t>((height - 1) >> 8)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b.push_back(static_cast<uint8_t>((x + 3 * y) % 251));
  return b;
}

Bytes Prefixed(Bytes head, const Bytes& rest) {
  head.insert(head.end(), rest.begin(), rest.end());
  return head;
}

// pixels must hold every row packed without gaps, as libpng gets only a pointer and no size. A
// colormap has three bytes an entry, so 12 bytes make 4 entries. A failure is reported and the run
// goes on.
void WritePng(const fs::path& file, uint32_t format, int width, int height, const Bytes& pixels,
              const Bytes& colormap = {}) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = format;
  png.colormap_entries = static_cast<png_uint_32>(colormap.size() / 3);
  fs::create_directories(file.parent_path());
  if (!png_image_write_to_file(&png, file.c_str(), 0, pixels.data(), 0,
                               colormap.empty() ? nullptr : colormap.data()))
    std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), png.message);
}

// Steps of 37 modulo 256: byte 7 is 259 - 256 = 3. As 37 is odd, 256 bytes in a row are all
// different.
Bytes Ramp(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 37);
  return b;
}

// The raycast target's layout: pose, flags, ice heading, doors, frames of keys, runs of cells.
Bytes World(uint16_t x, uint16_t y, uint16_t angle, uint8_t flags, const Bytes& doors, const Bytes& keys,
            const Bytes& cells) {
  // Numbers go low byte first: 976 becomes 208, 3. The angle is written twice, the second time as
  // the ice heading. The three lists are appended as they come, so any count in them is the
  // caller's to supply.
  Bytes b = {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(y),
             static_cast<uint8_t>(y >> 8), static_cast<uint8_t>(angle), static_cast<uint8_t>(angle >> 8),
             flags, static_cast<uint8_t>(angle), static_cast<uint8_t>(angle >> 8)};
  b.insert(b.end(), doors.begin(), doors.end());
  b.insert(b.end(), keys.begin(), keys.end());
  b.insert(b.end(), cells.begin(), cells.end());
  return b;
}

// A chunk of the check target's input: OP FILE OFFSET(3 bytes) LENGTH BYTES.
Bytes Chunk(uint8_t op, uint8_t file, uint32_t offset, const Bytes& bytes = {}) {
  // The offset must fit 24 bits and bytes may hold at most 255, since the length is one byte.
  // Offset 2600 with the single byte 5 gives 40, 10, 0, 1, 5 after op and file.
  Bytes b = {op, file, static_cast<uint8_t>(offset), static_cast<uint8_t>(offset >> 8),
             static_cast<uint8_t>(offset >> 16), static_cast<uint8_t>(bytes.size())};
  b.insert(b.end(), bytes.begin(), bytes.end());
  return b;
}

// Where cell (x, y) lies in a level file.
uint32_t CellOffset(int x, int y) { return 1792 + static_cast<uint32_t>((x - 1) * 100 + (y - 1)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_seeds DIR\n");
    return 2;
  }
  const fs::path dir = argv[1];

  // Each line is a frame and its scan codes. A code 128 higher is the same key's release: 72 goes
  // down at frame 0 and 200 lets it up at frame 3.
  WriteText(dir / "key_script/walk.keys", "# walk, turn, open, slide\n0 72\n3 200 75\n10 203 57 185\n12 23 151\n20 1\n");
  // Spacing, line ends and frame order vary here: 2147483647 is the largest signed 32-bit value,
  // the later frames fall back to 0, 5 and 7, and the last line has no newline.
  WriteText(dir / "key_script/edges.keys", "2147483647 255 0\n0\t1 # trailing words\n\n  5   42  \r\n7 224 72 224 200");

  // Command lines: the arguments separated by NUL bytes.
  using namespace std::string_literals;
  // The s suffix keeps the NULs inside the string. The literal is split because \0 followed
  // directly by 35 would be read as one octal escape.
  WriteText(dir / "command_line/paced.args", "--fps\0" "35\0-nofloor\0extra"s);
  WriteText(dir / "command_line/data.args", "--data\0.\0--version\0--help"s);
  WriteText(dir / "command_line/ended.args", "--fps\0max\0--\0--fps\0-nofloor"s);
  WriteText(dir / "command_line/play.args", "--headless\0--demo\0k.keys\0--trace\0t\0--fps\0display\0--\0-nofloor"s);
  WriteText(dir / "command_line/bad.args", "--fps\0" "1001\0--data"s);

  WriteText(dir / "level_text/furnished.txt", tool::LevelToText(Furnished()));
  WriteText(dir / "level_text/odd.txt", tool::LevelToText(Odd()));

  Write(dir / "data_files/level.bin", Prefixed({0}, LevelBytes(Furnished())));
  Write(dir / "data_files/picture_small.bin", Prefixed({1, 0, 0, 0, 0}, Picture(8, 6)));
  Write(dir / "data_files/picture_clipped.bin", Prefixed({1, 44, 1, 190, 0}, Picture(40, 20)));
  Write(dir / "data_files/picture_wide.bin", Prefixed({1, 5, 0, 198, 0}, Picture(320, 3)));
  Write(dir / "data_files/palette.bin", Prefixed({2}, Ramp(768)));
  Write(dir / "data_files/texture.bin", Prefixed({3}, Picture(128, 128)));
  Write(dir / "data_files/texture_small.bin", Prefixed({7}, Picture(5, 4)));

  // Links: fragments as text, and the zlib streams inside them as bytes.
  const Bytes level = LevelBytes(Furnished());
  // A run is the level's bytes with the key text straight after them and no separator, so the
  // level's fixed size marks where the text begins.
  Bytes run = level;
  const std::string keys = "0 72\n20 200 57\n40 1\n";
  run.insert(run.end(), keys.begin(), keys.end());
  WriteText(dir / "share_fragment/level.txt", tool::FragmentOf(tool::ZlibCompress(level)));
  WriteText(dir / "share_fragment/run_link.txt", "https://example.org/index.html#" + tool::FragmentOf(tool::ZlibCompress(run)));
  Write(dir / "share_fragment/level.zlib", tool::ZlibCompress(level));
  Write(dir / "share_fragment/run.zlib", tool::ZlibCompress(run));

  Write(dir / "map_show/furnished.map", LevelBytes(Furnished()));
  Bytes odd = LevelBytes(Odd());
  odd.insert(odd.end(), {1, 2, 3});
  Write(dir / "map_show/odd_long.map", odd);

  // A count of 3, then six bytes a door, the first two being its cell: (7, 3), (50, 20) and (50,
  // 30), all doors in Furnished.
  const Bytes doors = {3, 7, 3, 0, 1, 0, 0, 50, 20, 16, 0, 75, 0, 50, 30, 32, 2, 0, 0};
  Write(dir / "raycast/start.bin", World(416, 352, 976, 2 | 8, doors, {3, 1, 0, 2, 0x39, 0x48, 0, 1, 0x4B}, {}));
  Write(dir / "raycast/open.bin", World(600, 600, 163, 2 | 4, {0}, {1, 1, 0x48, 0}, {20, 20, 4, 60, 140, 77, 10, 10, 8}));
  // Facing the door at (7, 3) from the cell below it, then Space.
  Write(dir / "raycast/door.bin", World(0x00, 0x40, 976, 2 | 8 | 16, {1, 7, 3, 0, 1, 0, 0},
                                        {3, 1, 8, 0, 0, 0}, {}));
  Write(dir / "raycast/wild.bin", World(65000, 40000, 40000, 1 | 2 | 8, {1, 99, 99, 10, 1, 0, 0}, {0, 0}, {}));

  // The Ramp length has to be width x height x channels: here 3 x 2 x 3 = 18.
  WritePng(dir / "png/rgb.png", PNG_FORMAT_RGB, 3, 2, Ramp(18));
  WritePng(dir / "png/gray.png", PNG_FORMAT_GRAY, 2, 2, Ramp(4));
  WritePng(dir / "png/rgba.png", PNG_FORMAT_RGBA, 2, 3, Ramp(24));
  WritePng(dir / "png/indexed.png", PNG_FORMAT_RGB_COLORMAP, 4, 2, {0, 1, 2, 3, 3, 2, 1, 0}, Ramp(12));
  Bytes deep(2 * 2 * 2);
  for (size_t i = 0; i < deep.size(); ++i) deep[i] = static_cast<uint8_t>(i * 61);
  WritePng(dir / "png/linear16.png", PNG_FORMAT_LINEAR_Y, 2, 2, deep);

  WritePng(dir / "picture_import/rgb.png", PNG_FORMAT_RGB, 3, 2, Ramp(18));
  WritePng(dir / "picture_import/indexed.png", PNG_FORMAT_RGB_COLORMAP, 4, 2, {0, 1, 2, 3, 3, 2, 1, 0}, Ramp(12));
  WritePng(dir / "picture_import/texture.png", PNG_FORMAT_GA, 128, 128, Ramp(128 * 128 * 2));

  // Files: 0 level, 1 palette, 2..5 walls, 6..9 the other textures, 10 background.
  Write(dir / "check/sound.bin", {});
  // Chunks follow one another without a separator. Cell (9, 9) lies at 1792 + 8 x 100 + 8 = 2600.
  Write(dir / "check/level.bin", Prefixed(Prefixed(Chunk(0, 0, CellOffset(9, 9), {5}), Chunk(0, 0, CellOffset(1, 50), {0})),
                                          Prefixed(Chunk(0, 0, CellOffset(7, 6), {3}), Chunk(0, 0, CellOffset(60, 60), {9}))));
  // The four bytes are a picture header, sizes less 1: 64 x 64 for file 2, and for file 10 a width
  // of 256 + 63 + 1 = 320 and a height of 200.
  Write(dir / "check/pictures.bin", Prefixed(Chunk(0, 2, 0, {63, 0, 63, 0}), Chunk(0, 10, 0, {63, 1, 199, 0})));
  Write(dir / "check/files.bin", Prefixed(Prefixed(Chunk(1, 1, 700), Chunk(2, 10, 0)), Prefixed(Chunk(4, 7, 0), Chunk(3, 8, 0))));
  // A length of 10, then the nine characters of wall1.vga and a trailing space.
  Write(dir / "check/names.bin", Chunk(0, 0, 0, {10, 'w', 'a', 'l', 'l', '1', '.', 'v', 'g', 'a', ' '}));
  return 0;
}
