/*
 * Turns the recorded numbers of a drawn frame, or of one floor or ceiling pixel, into a single
 * line of JSON. Both public writers build a local Json, append to its text in the order the
 * members should appear, and return that text with a newline. Nesting is the caller's work: an
 * Open needs its Close, and a Key needs one value right after it. Much of what does not apply to a
 * column is written as null or left out, so a reader can tell it from a measured zero.
 */
#include "tools/explain/explanation_json.h"

#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "tables/angles.h"
#include "tables/tables.h"
#include "world/framebuffer.h"

namespace qvn::tool {

namespace {

// Writes one JSON value at a time; a comma goes before every member or
// element but the first of its object or array.
class Json {
 public:
  std::string text;

  // Takes a comma as a value of the enclosing object or array, then starts afresh for what is
  // inside: Pair(3, 4) after another element gives ,[3,4].
  Json& Open(char bracket) {
    Separate();
    text += bracket;
    first_ = true;
    return *this;
  }
  Json& Close(char bracket) {
    text += bracket;
    // The closed object or array was itself an element, so whatever follows needs a comma, even if
    // it was empty.
    first_ = false;
    return *this;
  }
  // The name goes out unescaped, so it must hold no quote, backslash or control character; the
  // callers here pass literals.
  Json& Key(const char* name) {
    Separate();
    text += '"';
    text += name;
    text += "\":";
    first_ = true;  // the value that follows takes no comma
    return *this;
  }
  Json& Int(int64_t v) { return Raw(std::to_string(v)); }
  Json& Real(double v) { return Raw(JsonNumber(v)); }
  Json& Bool(bool v) { return Raw(v ? "true" : "false"); }
  Json& Null() { return Raw("null"); }
  Json& String(const std::string& s) {
    std::string quoted = "\"";
    for (unsigned char ch : s) {
      if (ch == '"' || ch == '\\') {
        quoted += '\\';
        quoted += static_cast<char>(ch);
      } else if (ch < 0x20 || ch >= 0x7F) {
        // Names come from data files: no byte of one is written raw.
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", ch);
        quoted += escape;
      } else {
        quoted += static_cast<char>(ch);
      }
    }
    return Raw(quoted + "\"");
  }
  Json& Pair(int a, int b) {
    Open('[');
    Int(a);
    Int(b);
    return Close(']');
  }
  // Picks the JSON type from the C++ type. bool is asked for first, since it would otherwise go
  // out as 0 or 1. The cast to int64_t makes a uint8_t code a number and keeps a uint32_t distance
  // whole.
  template <class T>
  Json& Member(const char* name, T v) {
    Key(name);
    if constexpr (std::is_same_v<T, bool>) return Bool(v);
    else if constexpr (std::is_floating_point_v<T>) return Real(v);
    else return Int(static_cast<int64_t>(v));
  }

 private:
  Json& Raw(const std::string& s) {
    Separate();
    text += s;
    first_ = false;
    return *this;
  }
  void Separate() {
    if (!first_) text += ',';
    first_ = false;
  }
  bool first_ = true;
};

const char* Direction(bool xLines, bool towardIncreasing) {
  if (xLines) return towardIncreasing ? "+x" : "-x";
  return towardIncreasing ? "+y" : "-y";
}

// xLines only chooses the words for the direction; the walk comes ready in t. A tracer that was
// not called gives just its false flag, as its other fields hold nothing but defaults.
void WriteTracer(Json& j, bool xLines, const TracerStory& t) {
  j.Open('{');
  j.Member("called", t.called);
  if (!t.called) {
    j.Close('}');
    return;
  }
  j.Key("toward").String(Direction(xLines, t.walk.towardIncreasing));
  j.Member("firstCrossing", t.walk.firstCrossing);
  j.Member("crossingStep", t.walk.crossingStep);
  j.Key("lines").Open('[');
  for (int i = 0; i < t.walk.count; ++i) {
    const WalkLine& l = t.walk.lines[i];
    j.Open('{');
    j.Member("line", l.line);
    j.Member("crossing", l.crossing);
    j.Member("rounded", l.rounded);
    j.Key("cell").Pair(l.cellX, l.cellY);
    j.Member("corner", l.corner);
    j.Member("code", l.code);
    // Walk lines that met another kind of cell have no door member at all, so a reader must expect
    // it to be absent.
    if (l.code == CellDoor) {
      j.Key("door").Open('{');
      j.Member("crossing", l.doorCrossing);
      j.Member("rounded", l.doorRounded);
      j.Member("record", l.doorNumber);
      j.Member("slide", l.doorSlide);
      j.Member("texColumn", l.doorTexColumn);
      j.Member("passed", l.passed);
      j.Close('}');
    }
    j.Close('}');
  }
  j.Close(']');
  j.Member("code", t.code);
  // With code 0 the story's distance is still the NoHitDistance default, which null keeps from
  // being read as a measurement.
  if (t.code == 0) {
    j.Key("hit").Null();
    j.Key("distance").Null();
  } else {
    j.Key("hit").Open('{');
    j.Member("x", t.hit.hitX);
    j.Member("y", t.hit.hitY);
    j.Key("cell").Pair(t.hit.cellX, t.hit.cellY);
    j.Member("texColumn", t.hit.texColumn);
    j.Close('}');
    j.Member("distance", t.distance);
  }
  j.Close('}');
}

// Reads the frame's own record, not the walks traced again. Once there is a hit, side 2 means the
// y tracer and any other side counts as x.
const char* Winner(const ColumnStory& s) {
  if (s.record.HitCode == 0) return "none";
  return s.record.Side == 2 ? "y" : "x";
}

void WriteColumn(Json& j, const FrameExplanation& e, const ColumnStory& s) {
  const ColumnHit& r = s.record;
  j.Open('{');
  j.Member("column", s.column);
  j.Member("screenColumn", ViewWindow.left + s.column);
  j.Member("rayAngle", s.rayAngle);
  j.Key("tracers").Open('{');
  j.Key("x");
  WriteTracer(j, true, s.x);
  j.Key("y");
  WriteTracer(j, false, s.y);
  j.Close('}');
  j.Key("winner").String(Winner(s));
  // A margin needs a hit from both tracers. The distances are unsigned, so they are widened before
  // subtracting: 100 against 130 gives 30, where a 32-bit unsigned difference would wrap to nearly
  // 2^32.
  if (s.x.code != 0 && s.y.code != 0)
    j.Member("margin", std::abs(int64_t(s.x.distance) - int64_t(s.y.distance)));
  else
    j.Key("margin").Null();

  j.Key("hit");
  if (r.HitCode == 0) {
    j.Null();
  } else {
    j.Open('{');
    j.Member("code", r.HitCode);
    j.Member("x", s.hitX);
    j.Member("y", s.hitY);
    j.Key("cell").Pair(r.HitCellX, r.HitCellY);
    j.Member("side", r.Side);
    j.Member("texColumn", r.TexColumn);
    j.Member("distance", r.Distance);
    j.Close('}');
  }

  // Written for a column without a hit too. For an exact column, table and value are equal, as
  // ExplainHeight has checked; for an interpolated one they may differ.
  j.Key("height").Open('{');
  j.Member("fisheye", s.fisheye);
  j.Member("corrected", s.correctedDistance);
  j.Member("table", s.tableHeight);
  j.Member("value", r.Height);
  j.Member("exact", s.exact);
  j.Key("run").Pair(s.runFirst, s.runLast);
  if (!s.exact) {
    j.Key("from").Open('{').Member("column", s.fromColumn).Member("height", s.fromHeight);
    j.Close('}');
    j.Key("to").Open('{').Member("column", s.toColumn).Member("height", s.toHeight);
    j.Close('}');
    j.Member("step", s.step);
    j.Member("acc", s.acc);
  }
  j.Close('}');

  j.Key("texture");
  if (r.HitCode == 0) {
    j.Null();
  } else {
    j.Open('{');
    j.Member("slot", r.HitCode);
    // textureFiles has entries 0 to 8, so a larger code must not index it.
    j.Key("file").String(r.HitCode <= 8 ? e.textureFiles[r.HitCode] : "");
    j.Member("texColumn", r.TexColumn);
    j.Member("drawnColumn", s.textureColumn);
    j.Member("step", s.textureStep);
    j.Member("top", s.sliceTop);
    j.Member("firstRow", s.firstRow);
    j.Member("rows", s.rowsDrawn);
    j.Member("skippedRows", s.skippedTextureRows);
    j.Close('}');
  }

  // Follows the flag of the whole frame, not the column's hit, so either all columns carry this
  // object or none does.
  if (e.floor) {
    j.Key("floor").Open('{');
    j.Member("sin", s.floorSine);
    j.Member("cos", s.floorCosine);
    j.Member("invCos", s.floorInvCos);
    j.Member("firstRow", s.floorTopRow);
    j.Close('}');
  }
  j.Close('}');
}

const char* DoorStateName(uint8_t state) {
  switch (state) {
    case DoorOpening: return "opening";
    case DoorHeldOpen: return "held open";
    case DoorClosing: return "closing";
    default: return "unknown";
  }
}

}  // namespace

// Tries more and more significant digits until the text reads back as v. 1024 fails as 1e+03 and
// 1.02e+03 and stops at the fourth digit, while 100 already passes as 1e+02. Seventeen digits are
// enough for every finite IEEE double.
std::string JsonNumber(double v) {
  char text[32];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    if (std::strtod(text, nullptr) == v) break;
  }
  return text;
}

std::string ExplanationJson(const FrameExplanation& e) {
  Json j;
  j.Open('{');
  j.Key("schema").String("qvntut8-explain/1");
  j.Key("pose").Open('{').Member("x", e.x).Member("y", e.y).Member("angle", e.angle);
  j.Close('}');
  // ExplainFrame leaves this at 0; a caller explaining a frame of a run has to set it before
  // coming here.
  j.Member("frame", e.frame);
  j.Member("floor", e.floor);
  j.Member("floorSlot", e.floorTexture);
  j.Member("firstRayAngle", e.firstRayAngle);
  j.Member("anglesPerTurn", e.anglesPerTurn);
  j.Key("columns").Open('[');
  for (const ColumnStory& s : e.columns) WriteColumn(j, e, s);
  j.Close(']');
  j.Key("runStarts").Open('[');
  for (uint16_t start : e.runStarts) j.Int(start);
  j.Close(']');
  j.Key("doors").Open('[');
  // Door records count from 1, and the second test keeps the loop within MaxDoors whatever Count
  // says.
  for (int d = 1; d <= e.doors.Count && d <= MaxDoors; ++d) {
    const DoorSlot& slot = e.doors.Slots[d];
    j.Open('{');
    j.Member("record", d);
    j.Key("cell").Pair(slot.CellX, slot.CellY);
    j.Member("slide", slot.Slide);
    j.Key("state").String(DoorStateName(slot.State));
    j.Member("timer", slot.Timer);
    j.Member("savedCode", slot.SavedCode);
    j.Close('}');
  }
  j.Close(']');
  j.Key("textures").Open('[');
  // Slot n is entry n - 1 of the array, as slot 0 is left out.
  for (int slot = 1; slot <= 8; ++slot) j.String(e.textureFiles[slot]);
  j.Close(']');
  if (e.floor) {
    // Rows 100 to 192, the floor band's rows: the distance of row r is entry r - 100.
    j.Key("floorRowDistances").Open('[');
    for (int32_t d : e.floorRowDistances) j.Int(d);
    j.Close(']');
  }
  j.Close('}');
  return j.text + "\n";
}

// For a ceiling pixel, row is the floor row it mirrors, not the row on the screen: screen row 60
// goes out with row 140.
std::string FloorPixelJson(const FloorPixelStory& p) {
  Json j;
  j.Open('{');
  j.Key("screen").Pair(p.screenX, p.screenY);
  j.Member("column", p.column);
  j.Member("ceiling", p.ceiling);
  j.Member("row", p.row);
  j.Member("rayAngle", p.rayAngle);
  j.Member("rowDistance", p.rowDistance);
  j.Member("invCos", p.invCos);
  j.Member("distance", p.distance);
  j.Member("sin", p.sine);
  j.Member("cos", p.cosine);
  j.Key("world").Pair(p.worldX, p.worldY);
  j.Key("texel").Open('{');
  j.Member("slot", p.slot);
  j.Member("row", p.textureRow);
  j.Member("column", p.textureColumn);
  j.Member("colour", p.texel);
  j.Close('}');
  j.Close('}');
  return j.text + "\n";
}

}  // namespace qvn::tool
