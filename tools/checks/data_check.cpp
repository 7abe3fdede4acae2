/*
 * Examines a directory's level, palette, textures and background as the program would read them,
 * and gathers what is wrong as findings instead of stopping at the first. Each file goes through
 * the same steps: open it, compare its size with what is needed, then look at its contents, and a
 * failed step ends the work on that file alone. The level is read first because it names textures
 * 1 to 4. CheckDataSet throws only when the directory itself is not there; the finished list has
 * errors ahead of warnings, and FormatFinding turns an entry into a line of text.
 */
#include "tools/checks/data_check.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/platform.h"
#include "text/escaped.h"
#include "tools/art/default_data_set.h"
#include "tools/checks/reachable_cells.h"
#include "tools/formats/file_bytes.h"
#include "tools/formats/level_text.h"
#include "world/level.h"
#include "world/pictures.h"
#include "world/texture_slots.h"

namespace qvn::tool {

namespace {

namespace fs = std::filesystem;
using Cells = std::vector<std::pair<int, int>>;

// Lines of one kind of finding about single cells before the rest are counted.
constexpr size_t CellsListed = 10;

std::string Cell(int x, int y) { return "cell (" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// Only 1 takes the singular: "1 byte", but "0 bytes".
std::string Plural(uint64_t n, const std::string& noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

bool OnBorder(int x, int y) { return x == 1 || y == 1 || x == GridSize || y == GridSize; }

// Serves one directory once: Run fills findings_, then Findings moves the list out, leaving
// nothing for a second call.
class Checker {
 public:
  explicit Checker(fs::path dir) : dir_(std::move(dir)) {}

  void Run() {
    const bool haveLevel = CheckLevelFile();
    CheckPalette();
    for (int slot = 1; slot <= TextureSlotCount; ++slot) {
      // Without a level the names of slots 1 to 4 are unknown, and the level's own error already
      // stands. Slots 5 to 8 are still checked.
      if (slot <= 4 && !haveLevel) continue;
      const std::string name = SlotFileName(level_, slot);
      if (name.empty()) continue;  // no file is opened; wall cells without a texture are the level's fault
      CheckPicture(name, "texture " + std::to_string(slot), false);
    }
    CheckPicture("bkg.vga", "the background", true);
    // The sort is stable, so errors move to the front while findings of equal weight stay in the
    // order they were made.
    std::stable_sort(findings_.begin(), findings_.end(),
                     [](const Finding& a, const Finding& b) { return a.error > b.error; });
  }

  std::vector<Finding> Findings() { return std::move(findings_); }

 private:
  void Error(const std::string& file, const std::string& place, const std::string& message, Cells cells = {}) {
    findings_.push_back({true, file, place, message, std::move(cells)});
  }
  void Warn(const std::string& file, const std::string& place, const std::string& message, Cells cells = {}) {
    findings_.push_back({false, file, place, message, std::move(cells)});
  }

  std::string Shown(const std::string& name) const {
    return EscapedPath(dir_ == "." ? name : (dir_ / name).string());
  }

  // The first `limit` bytes of a file the program opens as `name`, found as it
  // finds it; false after reporting why it cannot.
  bool Open(const std::string& name, const std::string& role, size_t limit, FileHead& head) {
    const std::string shown = Shown(name);
    const fs::path found = FindDataFile(dir_, name);
    if (found.empty()) {
      // Nothing was found to open, but something other than a regular file, such as a directory,
      // may hold the name; that gets its own message instead of "missing".
      const std::string kind = FileKindOf(dir_ / name);
      if (!kind.empty()) {
        Error(shown, "", "is " + kind + ", not a regular file; the program stops with error 2");
      } else {
        // A trailing space can't be seen in the printed name, so it is pointed out.
        std::string hint = !name.empty() && name.back() == ' ' ? " (the name ends in a space)" : "";
        Error(shown, "", role + " is missing" + hint + "; the program stops with error 2");
      }
      return false;
    }
    try {
      // A read failure becomes a finding here, so the remaining files are still checked.
      head = ReadFileHead(found, limit);
    } catch (const FileError& e) {
      Error(shown, "", e.reason);
      return false;
    }
    return true;
  }

  // A file the program reads `need` bytes of.
  bool CheckSize(const std::string& shown, const FileHead& head, uint64_t need, const std::string& what) {
    // head.size is the size of the whole file, not of the bytes read. Too short is an error and
    // ends the check; too long is only a warning. A 128 x 128 picture needs 4 + 16384 = 16388
    // bytes, so one of 16390 warns about 2.
    if (head.size < need) {
      Error(shown, "", Plural(head.size, "byte") + "; " + what + " needs " + std::to_string(need) +
                           ": the program stops with error 100");
      return false;
    }
    if (head.size > need)
      Warn(shown, "", "the " + Plural(head.size - need, "byte") + " after the first " + std::to_string(need) +
                          " are never read");
    return true;
  }

  bool CheckLevelFile() {
    const std::string name = "qvntut8.map", shown = Shown(name);
    FileHead head;
    if (!Open(name, "the level", LevelFileSize, head)) return false;
    if (!CheckSize(shown, head, LevelFileSize, "a level file")) return false;
    // Copied only after the size check, since a shorter file would not fill the record.
    std::memcpy(&level_, head.bytes.data(), sizeof level_);
    CheckCells(shown);
    return true;
  }

  // Coordinates run from 1 to GridSize with x as the first index; callers must stay in that range,
  // as nothing is checked here.
  uint8_t At(int x, int y) const { return level_.Cells[x - 1][y - 1]; }

  void CheckCells(const std::string& shown) {
    // uses is indexed by the cell code itself, so element 0 stays empty.
    Cells aboveEight, openBorder, doorsUnwalled, uses[5];
    for (int y = 1; y <= GridSize; ++y)
      for (int x = 1; x <= GridSize; ++x) {
        const uint8_t code = At(x, y);
        if (code > MaxCellCode) {
          aboveEight.push_back({x, y});
          // With 13 bad cells, ten get a line each and the summary after the loop counts the other
          // 3 and carries their coordinates.
          if (aboveEight.size() <= CellsListed)
            Error(shown, Cell(x, y), "code " + std::to_string(code) +
                                         "; cell codes go from 0 to 8: the program refuses the level",
                  {{x, y}});
        }
        if (code >= 1 && code <= 4) uses[code].push_back({x, y});
        // Border cells skip the door test, which keeps its look at all four neighbours inside the
        // grid.
        if (OnBorder(x, y)) {
          if (Passable(code)) openBorder.push_back({x, y});
        } else if (code == CellDoor) {
          // One walled pair is enough: left and right, or above and below. A door with walls only
          // to its left and above is reported.
          const bool acrossX = !Passable(At(x - 1, y)) && !Passable(At(x + 1, y));
          const bool acrossY = !Passable(At(x, y - 1)) && !Passable(At(x, y + 1));
          if (!acrossX && !acrossY) {
            doorsUnwalled.push_back({x, y});
            if (doorsUnwalled.size() <= CellsListed)
              Warn(shown, Cell(x, y), "the door has no walls on two opposite sides; its edges show as gaps", {{x, y}});
          }
        }
      }
    if (aboveEight.size() > CellsListed)
      Error(shown, "", std::to_string(aboveEight.size() - CellsListed) + " more cells hold codes above 8",
            Cells(aboveEight.begin() + CellsListed, aboveEight.end()));
    if (doorsUnwalled.size() > CellsListed)
      Warn(shown, "", std::to_string(doorsUnwalled.size() - CellsListed) + " more doors have no walls on two opposite sides",
           Cells(doorsUnwalled.begin() + CellsListed, doorsUnwalled.end()));
    if (!openBorder.empty()) {
      // The coordinates are copied out and the message is built before the list is moved into the
      // finding.
      const auto [x, y] = openBorder.front();
      const std::string message = "the border is open at " + Plural(openBorder.size(), "cell") +
                                  " (empty or doors), the first here; the player can walk off the grid";
      Error(shown, Cell(x, y), message, std::move(openBorder));
    }
    for (int code = 1; code <= 4; ++code)
      if (!uses[code].empty() && level_.TextureNames[code - 1][0] == 0) {
        const auto [x, y] = uses[code].front();
        Error(shown, Cell(x, y),
              "walls of code " + std::to_string(code) + " but texture " + std::to_string(code) +
                  " has no name; they show a texture that was never loaded",
              std::move(uses[code]));
      }
    CheckStart(shown);
  }

  void CheckStart(const std::string& shown) {
    const std::string start = Cell(StartCellX, StartCellY);
    const Cells startCell = {{StartCellX, StartCellY}};
    if (At(StartCellX, StartCellY) != CellEmpty)
      Error(shown, start, "the start cell holds code " + std::to_string(At(StartCellX, StartCellY)) +
                              "; the player starts inside it", startCell);
    // Inside a wall nothing is reachable; that one finding says it all.
    if (!Passable(At(StartCellX, StartCellY))) return;
    // A start cell that is passable but not empty has its error by now and is still searched from,
    // so it can bring further findings.
    const CellFlags reached = ReachableCells(level_);
    auto wasReached = [&](int x, int y) { return reached[x - 1][y - 1]; };
    if (!wasReached(StartCellX - 1, StartCellY) && !wasReached(StartCellX + 1, StartCellY) &&
        !wasReached(StartCellX, StartCellY - 1) && !wasReached(StartCellX, StartCellY + 1)) {
      Error(shown, start, "the start cell is walled in on all four sides; the player cannot move", startCell);
      return;
    }
    Cells unreached;
    // Only inner cells are looked at, since openings in the border have their own error.
    for (int y = 2; y < GridSize; ++y)
      for (int x = 2; x < GridSize; ++x)
        if (At(x, y) == CellEmpty && !wasReached(x, y)) unreached.push_back({x, y});
    if (!unreached.empty()) {
      const auto [x, y] = unreached.front();
      const std::string message =
          Plural(unreached.size(), "empty cell") + " cannot be reached from the start, even through doors; the first here";
      Warn(shown, Cell(x, y), message, std::move(unreached));
    }
  }

  void CheckPalette() {
    const std::string name = "qvntut8.pal", shown = Shown(name);
    FileHead head;
    if (!Open(name, "the palette", PaletteFileSize, head)) return;
    if (!CheckSize(shown, head, PaletteFileSize, "a palette file")) return;
    int above = 0, first = -1;
    // The count rises only for levels above 63, and its old value is 0 just once, so first keeps
    // the earliest such byte.
    for (int i = 0; i < PaletteFileSize; ++i)
      if (head.bytes[i] > 63 && above++ == 0) first = i;
    if (above > 0) {
      static const char* const channels[] = {"red", "green", "blue"};
      // Three bytes make an entry: byte 7 is entry 2, and 7 % 3 = 1 makes it the green level.
      Warn(shown, "entry " + std::to_string(first / 3),
           Plural(above, "colour level") + " above 63, the first the " + channels[first % 3] + " level " +
               std::to_string(head.bytes[first]) + "; the colour registers keep only the low 6 bits");
    }
  }

  void CheckPicture(const std::string& name, const std::string& role, bool background) {
    const std::string shown = Shown(name);
    FileHead head;
    // Four bytes are enough, because the pixels are judged by the file's size alone.
    if (!Open(name, role, 4, head)) return;
    if (head.size < 4) {
      Error(shown, "header", Plural(head.size, "byte") +
                                 "; a picture starts with a 4-byte header: the program stops with error 100");
      return;
    }
    // Each dimension is stored less one, low byte first: bytes 63 and 1 give 63 + 256 + 1 = 320. A
    // dimension is therefore never 0.
    const uint64_t width = (head.bytes[0] | head.bytes[1] << 8) + 1u;
    const uint64_t height = (head.bytes[2] | head.bytes[3] << 8) + 1u;
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    // Both dimensions can reach 65536, and their product fits only because they are 64 bits wide.
    if (!CheckSize(shown, head, 4 + width * height, "a " + size + " picture file")) return;
    // The background must match the screen exactly, while a texture may be larger than its square
    // but not smaller.
    if (background && (width != ScreenWidth || height != ScreenHeight))
      Error(shown, "header", size + "; the background is 320 x 200, or the screen around the view is left wrong");
    if (!background && (width < TextureSize || height < TextureSize))
      Error(shown, "header", size + "; " + role + " needs at least 128 x 128, the rest of its square shows colour 0");
  }

  fs::path dir_;
  // Zeroed until the level file is read, so the later slots can be looked up even when that fails.
  LevelMapRecord level_{};
  std::vector<Finding> findings_;
};

}  // namespace

std::vector<Finding> CheckDataSet(const std::filesystem::path& dir) {
  std::error_code ec;
  // With the error code passed in, a failed query answers false instead of throwing, and the
  // message below is the one reported.
  if (!fs::is_directory(dir, ec)) {
    const bool exists = fs::exists(dir, ec);
    throw std::runtime_error(EscapedPath(dir.string()) + (exists ? ": is not a directory" : ": no such directory"));
  }
  Checker checker(dir);
  checker.Run();
  return checker.Findings();
}

// A finding about a whole file has an empty place, and its separator is dropped along with it.
std::string FormatFinding(const Finding& f) {
  return f.file + ": " + (f.place.empty() ? "" : f.place + ": ") + (f.error ? "error: " : "warning: ") + f.message;
}

}  // namespace qvn::tool
