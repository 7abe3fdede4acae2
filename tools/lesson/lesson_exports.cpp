// The lesson as the page's script calls it, in plain C: numbers in, numbers
// and pointers into the module's memory out, texts as NUL-terminated JSON
// that stay valid until the next call of the same function. The data set is
// read from /data, where the page's build preloads it.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "platform/quiet.h"
#include "platform/run_error.h"
#include "platform/scan_codes.h"
#include "control/keyboard.h"
#include "control/player.h"
#include "raycast/viewcast.h"
#include "tables/angles.h"
#include "tools/explain/explanation_json.h"
#include "tools/lesson/lesson.h"
#include "world/door_table.h"
#include "world/framebuffer.h"
#include "world/level.h"
#include "world/texture_slots.h"

namespace {

using namespace qvn;

std::unique_ptr<QuietPlatform> LessonPlatform;
bool Started = false;
std::string Error;
std::string ExplainText, PixelText;
uint8_t Rgba[PageSize * 4];

// The view header, then six numbers per column, then four per door record.
constexpr int ViewHeader = 8, PerColumn = 6, PerDoor = 4;
int32_t View[ViewHeader + ViewColumns * PerColumn + MaxDoors * PerDoor];

template <class F>
int Guarded(F f) {
  try {
    f();
    Error.clear();
    return 0;
  } catch (const ProgramError& e) {
    Error = e.what();
    Started = false;
    return e.code ? e.code : 1;
  } catch (const std::exception& e) {
    Error = e.what();
    return 1;
  }
}

}  // namespace

extern "C" {

// 0 once frame 1 is drawn, else the program's error number (qvn_lesson_error tells).
int qvn_lesson_start(int floor) {
  Started = false;
  LessonPlatform = std::make_unique<QuietPlatform>();
  LessonPlatform->SetDataDirectory("/data");
  InstallPlatform(LessonPlatform.get());
  const int code = Guarded([&] { tool::StartLesson(floor != 0); });
  Started = code == 0;
  return code;
}

const char* qvn_lesson_error() { return Error.c_str(); }

int qvn_lesson_start_at(int x, int y, int angle, int ice) {
  if (!Started) return 1;
  if (x < 0 || x >= MapUnits || y < 0 || y >= MapUnits || angle < 0 || angle > Angle360) {
    Error = "a pose needs x and y in 0..6399 and an angle in 0..1302";
    return 2;
  }
  return Guarded([&] {
    tool::StartLessonAt(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(angle), ice != 0);
  });
}

// A key of the page's keyboard, by its KeyboardEvent.code, pressed or let go.
void qvn_lesson_key(const char* code, int down) {
  if (!Started || !code) return;
  const KeyUsage key = UsageOfKeyCode(code);
  if (key == 0) return;
  for (uint8_t b : down ? PressBytes(key) : ReleaseBytes(key)) tool::LessonKey(b);
}

int qvn_lesson_forward() {
  if (Started) tool::LessonForward();
  return tool::LessonFrame();
}
int qvn_lesson_back() {
  if (Started) tool::LessonBack();
  return tool::LessonFrame();
}
int qvn_lesson_frame() { return tool::LessonFrame(); }
int qvn_lesson_first_frame() { return tool::LessonFirstFrame(); }
int qvn_lesson_last_frame() { return tool::LessonLastFrame(); }

const uint8_t* qvn_lesson_page() { return FrameBuffer; }

// The page through the colour registers, as the player's page shows it.
const uint8_t* qvn_lesson_rgba() {
  if (!Started) return Rgba;
  for (int i = 0; i < PageSize; ++i) {
    const DacColor c = Sys().Dac(FrameBuffer[i]);
    Rgba[4 * i] = WidenDacLevel(c.red);
    Rgba[4 * i + 1] = WidenDacLevel(c.green);
    Rgba[4 * i + 2] = WidenDacLevel(c.blue);
    Rgba[4 * i + 3] = 0xFF;
  }
  return Rgba;
}

// What the view from above draws each frame: the pose, every column's hit
// point, tracer, exactness, cell code and height, and the moving doors.
const int32_t* qvn_lesson_view() {
  const ViewCastDetail& cast = LastViewCast();
  int32_t* v = View;
  v[0] = PlayerX;
  v[1] = PlayerY;
  v[2] = PlayerAngle;
  v[3] = FloorTexture;
  v[4] = IceMode;
  v[5] = tool::LessonFrame();
  v[6] = DoorCount;
  v[7] = tool::LessonFloor();
  v += ViewHeader;
  for (int c = 0; c < ViewColumns; ++c, v += PerColumn) {
    v[0] = cast.HitX[c];
    v[1] = cast.HitY[c];
    v[2] = ColumnHits[c].Side;
    v[3] = tool::HeightIsExact(cast, c);
    v[4] = ColumnHits[c].HitCode;
    v[5] = ColumnHits[c].Height;
  }
  for (int d = 1; d <= DoorCount && d <= MaxDoors; ++d, v += PerDoor) {
    v[0] = Doors[d].CellX;
    v[1] = Doors[d].CellY;
    v[2] = Doors[d].Slide;
    v[3] = Doors[d].State;
  }
  return View;
}

// 100 x 100 cell codes, x major: cell (x, y) is byte (x - 1) * 100 + y - 1.
const uint8_t* qvn_lesson_grid() { return &LevelMap.Cells[0][0]; }

const char* qvn_lesson_explain(int first, int last) {
  if (first < 0 || last >= ViewColumns || first > last) return "null";
  if (Guarded([&] { ExplainText = tool::ExplanationJson(tool::ExplainLessonFrame(first, last)); }) != 0)
    return "null";
  return ExplainText.c_str();
}

const char* qvn_lesson_floor_pixel(int screenX, int screenY) {
  if (!Started || !tool::LessonFloor()) return "null";
  const std::optional<tool::FloorPixelStory> p =
      tool::ExplainFloorPixel(static_cast<int16_t>(PlayerX), static_cast<int16_t>(PlayerY), PlayerAngle, screenX,
                              screenY);
  if (!p) return "null";
  PixelText = tool::FloorPixelJson(*p);
  return PixelText.c_str();
}

}  // extern "C"
