// The overlay of the window and the page without a display: what the engine
// tells it, where it goes in the picture, what it draws there, the parts the
// page lays over its picture and the rate it shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "control/player.h"
#include "platform/overlay.h"
#include "raycast/viewcast.h"
#include "shell/driver.h"
#include "shell/overlay_source.h"
#include "tests/support/maze.h"
#include "world/door_table.h"

namespace qvn {
namespace {

// The showcase room (a wall along row 3 with a door at (7, 3)) with the door
// half open, seen from (416, 250) looking up at it; the frame drawn and then
// described as the window would at its presentation.
struct DescribedFrame {
  explicit DescribedFrame(uint16_t x = 416, uint16_t y = 250, int16_t angle = 976) {
    maze.AddDoor(7, 3, 64);
    PlayerX = x;
    PlayerY = y;
    PlayerAngle = angle;
    FrameCount = 41;
    DrawFrame(static_cast<int16_t>(x), static_cast<int16_t>(y), angle, true);
    DescribeFrameForOverlay(view);
  }
  test::Maze maze{test::ShowcaseLevel()};
  OverlayView view;
};

OverlayCell CellOf(const OverlayView& v, int x, int y) {
  return v.cells[y - v.firstCellY][x - v.firstCellX];
}

TEST(OverlaySource, DescribesThePoseRaysCellsAndDoorsOfTheFrameDrawnLast) {
  DescribedFrame f;
  const OverlayView& v = f.view;
  EXPECT_EQ(v.unitsPerCell, 64);
  EXPECT_EQ(v.x, 416);
  EXPECT_EQ(v.y, 250);
  EXPECT_EQ(v.angle, 976);
  EXPECT_EQ(v.cellX, 7);
  EXPECT_EQ(v.cellY, 4);
  EXPECT_EQ(v.frame, 42);  // the 42nd frame is presented after 41 passes
  // 976 units of 1302 a turn: up the map, where y shrinks; the cone spans 217 columns' steps.
  EXPECT_NEAR(std::sin(v.facing), -1.0, 1e-4);
  EXPECT_NEAR(v.coneLast - v.coneFirst, 2 * std::numbers::pi * 217 / 1302, 1e-9);
  EXPECT_NEAR(v.facing - v.coneFirst, 2 * std::numbers::pi * 108 / 1302, 1e-9);  // 30 degrees

  // Every column's ray, in order, ends at the engine's hit point (the test level is closed).
  const ViewCastDetail& cast = LastViewCast();
  ASSERT_EQ(v.rayCount, ViewColumns);
  for (int c = 0; c < ViewColumns; ++c) {
    EXPECT_EQ(v.rays[c].x, cast.HitX[c]) << c;
    EXPECT_EQ(v.rays[c].y, cast.HitY[c]) << c;
    EXPECT_EQ(v.rays[c].side, ColumnHits[c].Side) << c;
  }

  // The player's cell in the middle; the door between walls lies along x.
  EXPECT_EQ(v.firstCellX, 7 - OverlayView::Span / 2);
  EXPECT_EQ(v.firstCellY, 4 - OverlayView::Span / 2);
  EXPECT_EQ(CellOf(v, 7, 4), OverlayCell::Empty);
  EXPECT_EQ(CellOf(v, 6, 3), OverlayCell::Wall);
  EXPECT_EQ(CellOf(v, 7, 3), OverlayCell::DoorAlongX);
  EXPECT_EQ(CellOf(v, 7, 1), OverlayCell::Wall);      // the border
  EXPECT_EQ(CellOf(v, 7, 0), OverlayCell::Outside);  // beyond it
  ASSERT_EQ(v.doorCount, 1);
  const OverlayDoor& d = v.doors[0];
  EXPECT_EQ(d.cellX, 7);
  EXPECT_EQ(d.cellY, 3);
  EXPECT_EQ(d.slide, 64);
  EXPECT_TRUE(d.alongX);
  EXPECT_FALSE(d.alongY);
}

TEST(OverlaySource, ChangesNothingOfTheEngine) {
  DescribedFrame f;
  const PlayerState player = Player;
  const DoorTableState doors = DoorTable;
  const DriverState driver = Driver;
  std::vector<ColumnHit> hits(std::begin(ColumnHits), std::end(ColumnHits));
  const ViewCastDetail cast = LastViewCast();
  DescribeFrameForOverlay(f.view);
  EXPECT_EQ(std::memcmp(&player, &Player, sizeof player), 0);
  EXPECT_EQ(std::memcmp(&doors, &DoorTable, sizeof doors), 0);
  EXPECT_EQ(std::memcmp(&driver, &Driver, sizeof driver), 0);
  EXPECT_EQ(std::memcmp(hits.data(), ColumnHits, sizeof ColumnHits), 0);
  EXPECT_EQ(std::memcmp(&cast, &LastViewCast(), sizeof cast), 0);
}

TEST(OverlayLayout, MapInTheTopRightCornerAndLineAlongTheBottomInsideThePicture) {
  const OverlayLayout l = LayOutOverlay(960, 720);
  EXPECT_EQ(l.cellPixels, 12);
  EXPECT_EQ(l.textScale, 2);
  EXPECT_EQ(l.map.x + l.map.w, 960 - 6);
  EXPECT_EQ(l.map.y, 6);
  EXPECT_EQ(l.map.w, l.map.h);
  EXPECT_EQ(l.line.y + l.line.h, 720);
  EXPECT_EQ(l.line.w, 960);
  for (auto [w, h] : {std::pair{960, 720}, {800, 600}, {1440, 1080}, {320, 240}, {133, 100}, {1, 1}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const OverlayLayout k = LayOutOverlay(w, h);
    for (const OverlayRect& r : {k.map, k.line}) {
      EXPECT_GE(r.x, 0);
      EXPECT_GE(r.y, 0);
      EXPECT_LE(r.x + r.w, w);
      EXPECT_LE(r.y + r.h, h);
    }
    // Where the picture is large enough for both, they do not overlap.
    if (w >= 320) {
      EXPECT_LE(k.map.y + k.map.h, k.line.y);
    }
  }
}

// A picture with a guard ring of one pixel around it, all of one colour.
struct GuardedPicture {
  static constexpr uint32_t Untouched = 0x12345678;
  GuardedPicture(int w, int h) : width(w), height(h), pixels((w + 2) * (h + 2), Untouched) {}
  PixelPicture Picture() {
    return {reinterpret_cast<uint8_t*>(&pixels[width + 3]), (width + 2) * 4, width, height};
  }
  // Pixel (x, y) of the picture, -1 .. width and -1 .. height.
  uint32_t At(int x, int y) const { return pixels[(y + 1) * (width + 2) + x + 1]; }
  int width, height;
  std::vector<uint32_t> pixels;
};

TEST(OverlayDrawing, FillsItsRectanglesAndWritesNothingElse) {
  DescribedFrame f;
  for (auto [w, h] : {std::pair{960, 720}, {133, 100}, {1, 1}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    GuardedPicture p(w, h);
    const OverlayLayout l = LayOutOverlay(w, h);
    DrawOverlayMap(p.Picture(), l, f.view, OverlayInkColors.data());
    DrawOverlayLine(p.Picture(), l, OverlayLineText(&f.view, 70.0, {}), OverlayInkColors.data());
    int wrong = 0;
    for (int y = -1; y <= h; ++y)
      for (int x = -1; x <= w; ++x) {
        const bool inside = l.map.Contains(x, y) || l.line.Contains(x, y);
        wrong += inside == (p.At(x, y) == GuardedPicture::Untouched);
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(OverlayDrawing, MapShowsThePlayerItsRaysToTheirHitPointsWallsAndTheDoorsSlide) {
  DescribedFrame f;
  // Only column 0's ray, up and to the left onto the low face of the wall (6, 3).
  OverlayView v = f.view;
  v.rayCount = 1;
  ASSERT_EQ(v.rays[0].y, 3 * 64);
  GuardedPicture p(960, 720);
  const OverlayLayout l = LayOutOverlay(960, 720);
  DrawOverlayMap(p.Picture(), l, v, OverlayInkColors.data());

  // The player at the middle of the map's inside; 12 pixels to 64 units.
  const int border = 2, cp = 12;
  const int cx = l.map.x + border + (l.map.w - 2 * border) / 2, cy = l.map.y + border + (l.map.h - 2 * border) / 2;
  auto px = [&](int wx) { return cx + static_cast<int>(std::floor((wx - 416) * cp / 64.0)); };
  auto py = [&](int wy) { return cy + static_cast<int>(std::floor((wy - 250) * cp / 64.0)); };
  EXPECT_EQ(p.At(cx, cy), OverlayInkColors[InkPlayer]);
  const int endX = px(v.rays[0].x), endY = py(v.rays[0].y);
  const uint32_t rayInk = OverlayInkColors[v.rays[0].side == 1 ? InkRayX : InkRayY];
  EXPECT_EQ(p.At(endX, endY), rayInk);
  EXPECT_NE(p.At(endX, endY - 2), rayInk) << "the ray runs on past its hit point";
  // A wall cell of row 3, and the door (7, 3): half its bar slid open at the low-x end.
  EXPECT_EQ(p.At(px(5 * 64 - 32), py(2 * 64 + 32)), OverlayInkColors[InkWall]);
  const int doorLeft = px(6 * 64), barY = py(2 * 64) + (cp - 3) / 2;
  EXPECT_EQ(p.At(doorLeft + 2, barY + 1), OverlayInkColors[InkDoorOpen]);
  EXPECT_EQ(p.At(doorLeft + cp - 2, barY + 1), OverlayInkColors[InkDoorShut]);
  // Beyond the grid's border.
  EXPECT_EQ(p.At(px(416), py(-40)), OverlayInkColors[InkOutside]);
}

TEST(PictureOverlay, TabAndF3DrawOnlyWhatIsToggledOnAndTheStateIsAskedForOnlyWhenShown) {
  static int asked = 0;
  asked = 0;
  const OverlayFill source = [](OverlayView& v) {
    ++asked;
    v = OverlayView{};
  };
  PictureOverlay overlay;
  EXPECT_FALSE(overlay.Shown());
  const OverlayLayout l = LayOutOverlay(960, 720);
  auto draw = [&](GuardedPicture& p) {
    if (overlay.Shown()) overlay.Prepare(source, 0);
    overlay.Draw(p.Picture(), OverlayInkColors.data(), {});
  };
  auto touched = [](const GuardedPicture& p, const OverlayRect& r) {
    return p.At(r.x, r.y) != GuardedPicture::Untouched;
  };
  struct Step {
    bool toggleMap, toggleLine;
    bool map, line;
  };
  const Step steps[] = {{false, false, false, false}, {true, false, true, false}, {false, true, true, true},
                        {true, false, false, true}, {false, true, false, false}};
  int shownSteps = 0;
  for (const Step& s : steps) {
    // A key's repeats and its release are the overlay's too, and toggle nothing.
    if (s.toggleMap) {
      EXPECT_TRUE(overlay.TakeKey(OverlayMapKey, true) && overlay.TakeKey(OverlayMapKey, false));
    }
    if (s.toggleLine) {
      EXPECT_TRUE(overlay.TakeKey(OverlayLineKey, true) && overlay.TakeKey(OverlayLineKey, false));
    }
    GuardedPicture p(960, 720);
    draw(p);
    shownSteps += s.map || s.line;
    EXPECT_EQ(touched(p, l.map), s.map);
    EXPECT_EQ(touched(p, l.line), s.line);
  }
  EXPECT_EQ(asked, shownSteps);
  // Every other key is the program's.
  EXPECT_FALSE(overlay.TakeKey(UsageOfKeyCode("Space"), true));
  EXPECT_FALSE(overlay.TakeKey(UsageOfKeyCode("F12"), true));
  EXPECT_FALSE(overlay.Shown());
}

// The page lays the parts over its picture: each is the window's drawing of
// the same picture size, cut out at its place.
TEST(PictureOverlay, PartsAreTheWholeDrawingCutAtTheirRectangles) {
  DescribedFrame f;
  PictureOverlay overlay;
  overlay.ToggleMap();
  overlay.ToggleLine();
  overlay.Prepare(&DescribeFrameForOverlay, 0);
  for (auto [w, h] : {std::pair{960, 720}, {1013, 760}, {390, 292}, {133, 100}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    std::vector<uint32_t> whole(static_cast<size_t>(w) * h, 0);
    overlay.Draw({reinterpret_cast<uint8_t*>(whole.data()), w * 4, w, h}, OverlayInkColors.data(), {});
    OverlayPart map, line;
    overlay.DrawParts(w, h, OverlayInkColors.data(), {}, map, line);
    const OverlayLayout l = LayOutOverlay(w, h);
    for (const auto& [part, rect] : {std::pair{&map, l.map}, {&line, l.line}}) {
      ASSERT_EQ(part->where.x, rect.x);
      ASSERT_EQ(part->where.y, rect.y);
      ASSERT_EQ(part->where.w, rect.w);
      ASSERT_EQ(part->where.h, rect.h);
      ASSERT_EQ(part->pixels.size(), static_cast<size_t>(rect.w) * rect.h);
      int differing = 0;
      for (int y = 0; y < rect.h; ++y)
        for (int x = 0; x < rect.w; ++x)
          differing += part->pixels[y * rect.w + x] != whole[(rect.y + y) * w + rect.x + x];
      EXPECT_EQ(differing, 0);
    }
  }
  // A part toggled off is empty.
  overlay.ToggleMap();
  OverlayPart map, line;
  overlay.DrawParts(960, 720, OverlayInkColors.data(), {}, map, line);
  EXPECT_EQ(map.where.w * map.where.h, 0);
  EXPECT_TRUE(map.pixels.empty());
  EXPECT_FALSE(line.pixels.empty());
}

// Where a screenshot went: on the line for three seconds, in the window's
// drawing and in the page's parts alike, whether the line is toggled on or not.
TEST(PictureOverlay, ANoticeTakesTheLineForThreeSecondsInTheWholeDrawingAndItsParts) {
  PictureOverlay overlay;
  overlay.ShowNotice("SAVED /home/someone/Pictures/QVNTUT8-000042.PNG", 0);
  EXPECT_TRUE(overlay.Shown());
  std::vector<uint64_t> lines;
  for (const int64_t now : {int64_t{0}, OverlayNoticeNanoseconds - 1, OverlayNoticeNanoseconds}) {
    SCOPED_TRACE(now);
    overlay.Prepare(nullptr, now);
    GuardedPicture whole(960, 720);
    overlay.Draw(whole.Picture(), OverlayInkColors.data(), {});
    OverlayPart map, line;
    overlay.DrawParts(960, 720, OverlayInkColors.data(), {}, map, line);
    const OverlayLayout l = LayOutOverlay(960, 720);
    const bool shown = now < OverlayNoticeNanoseconds;
    EXPECT_EQ(overlay.Shown(), shown);
    EXPECT_TRUE(map.pixels.empty());
    EXPECT_EQ(whole.At(l.line.x, l.line.y) != GuardedPicture::Untouched, shown);
    ASSERT_EQ(line.pixels.size(), shown ? static_cast<size_t>(l.line.w) * l.line.h : 0);
    int differing = 0;
    for (int y = 0; y < line.where.h; ++y)
      for (int x = 0; x < line.where.w; ++x)
        differing += line.pixels[y * line.where.w + x] != whole.At(l.line.x + x, l.line.y + y);
    EXPECT_EQ(differing, 0);
  }
  // The status line toggled on shows again once the notice has gone.
  overlay.ShowNotice("NOT SAVED: disk full", 0);
  overlay.ToggleLine();
  OverlayPart map, withNotice, status;
  overlay.Prepare(nullptr, 0);
  overlay.DrawParts(960, 720, OverlayInkColors.data(), {}, map, withNotice);
  overlay.Prepare(nullptr, OverlayNoticeNanoseconds);
  overlay.DrawParts(960, 720, OverlayInkColors.data(), {}, map, status);
  ASSERT_FALSE(status.pixels.empty());
  EXPECT_NE(status.pixels, withNotice.pixels);
}

TEST(OverlayLine, ALongNoticeLosesItsStart) {
  struct Case {
    const char* text;
    int columns;
    const char* fitted;
  };
  const Case cases[] = {{"SAVED A.PNG", 11, "SAVED A.PNG"}, {"SAVED /X/Y/A.PNG", 10, "...Y/A.PNG"},
                        {"SAVED A.PNG", 3, "PNG"}, {"SAVED A.PNG", 0, ""}, {"", 5, ""}};
  for (const Case& c : cases) EXPECT_EQ(FitOverlayText(c.text, c.columns), c.fitted) << c.text << " " << c.columns;
}

TEST(FrameRateMeter, MeasuresEveryHalfSecondFollowsAChangeAndForgetsOnRestart) {
  FrameRateMeter meter;
  int64_t now = 0;
  auto present = [&](int frames, int perSecond) {
    for (int i = 0; i < frames; ++i) {
      meter.Presented(now);
      now += NanosecondsPerSecond / perSecond;
    }
  };
  present(35, 70);  // the first frame starts the stretch; 34 periods are under half a second
  EXPECT_FALSE(meter.Rate().has_value());
  present(2, 70);
  ASSERT_TRUE(meter.Rate().has_value());
  EXPECT_NEAR(*meter.Rate(), 70.0, 0.01);
  present(40, 25);
  EXPECT_NEAR(*meter.Rate(), 25.0, 0.01);
  meter.Restart();
  EXPECT_FALSE(meter.Rate().has_value());
}

TEST(OverlayLine, NamesThePoseCellFrameRateAndPace) {
  DescribedFrame f;
  struct Case {
    bool withView;
    std::optional<double> rate;
    FramePace pace;
    const char* text;
  };
  const Case cases[] = {
      {true, 69.96, {}, "X 416  Y 250  ANGLE 976  CELL 7,4  FRAME 42  70.0 FPS  PACE 70 FPS"},
      {true, std::nullopt, {FramePace::Mode::Rate, 25}, "X 416  Y 250  ANGLE 976  CELL 7,4  FRAME 42  -- FPS  PACE 25 FPS"},
      {false, 1234.5, {FramePace::Mode::Unpaced}, "1234.5 FPS  PACE MAX"},
      {false, 59.94, {FramePace::Mode::Display}, "59.9 FPS  PACE DISPLAY"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OverlayLineText(c.withView ? &f.view : nullptr, c.rate, c.pace), c.text);
}

}  // namespace
}  // namespace qvn
