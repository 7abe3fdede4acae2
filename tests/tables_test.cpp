/*
 * Checks the angle constants, the lookup tables built from them and the two integer square roots
 * against fixed values. Angles are counted in steps of 60/217 degree, 1302 to a turn. The
 * TablesTest cases share one set of tables, built once for the suite and only read afterwards; the
 * other tests call InitAngleConstants themselves where they need it.
 */
#include "tables/tables.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <numbers>

#include "tables/angles.h"
#include "tables/isqrt.h"
#include "tests/support/test_data.h"

namespace qvn {
namespace {

// An angle of d degrees is d * 217 / 60 steps. The halves tell the rounding apart: 108.5 goes down
// to 108 and 325.5 up to 326, both even.
TEST(AngleConstants, RoundHalvesToEven) {
  InitAngleConstants();
  EXPECT_DOUBLE_EQ(AngleStep, 60.0 / 217.0);
  EXPECT_EQ(AnglesPerTurn, 1302);
  EXPECT_EQ(Angle0, 0);
  EXPECT_EQ(Angle4, 14);
  EXPECT_EQ(Angle5, 18);
  EXPECT_EQ(Angle30, 108);  // 108.5
  EXPECT_EQ(Angle90, 326);  // 325.5
  EXPECT_EQ(Angle180, 651);
  EXPECT_EQ(Angle270, 976);  // 976.5
  EXPECT_EQ(Angle360, 1302);
}

// The platform must be installed before BuildTables, because the first test reads the progress
// lines and block log from it. The suite owns both raw pointers and deletes the platform before
// the directory it was given.
class TablesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new test::TempDir;
    platform = test::InstallHeadless(dir->path()).release();
    InitAngleConstants();
    BuildTables();
  }
  static void TearDownTestSuite() {
    delete platform;
    delete dir;
  }
  static test::TempDir* dir;
  static test::CapturePlatform* platform;
};
test::TempDir* TablesTest::dir = nullptr;
test::CapturePlatform* TablesTest::platform = nullptr;

TEST_F(TablesTest, ProgressLinesInOrder) {
  EXPECT_EQ(platform->console,
            "Calculating fisheye table\nCalculating Ynext table\nCalculating Xnext table\n"
            "Calculating Tangens table\nCalculating Height table\n"
            "Calculating Floor InvCos Table\nCalculating Floor Row Table\n"
            "Calculating Floor Sinus Table\nCalculating Floor Cosinus Table\n"
            "Done calculating tables...\n");
  // Comparing whole vectors fixes the number, order and size of the logged blocks: six, though
  // nine tables are announced.
  std::vector<size_t> sizes;
  for (const Platform::BlockEvent& e : platform->BlockLog()) sizes.push_back(e.size);
  EXPECT_EQ(sizes, (std::vector<size_t>{15368, 15368, 15368, 18102, 7684, 7684}));
}

TEST_F(TablesTest, Fisheye) {
  const std::pair<int, int> expected[] = {{0, 887},    {216, 887},  {217, 884}, {1, 889},
                                          {215, 889},  {103, 1024}, {108, 1024}, {113, 1024},
                                          {102, 1023}, {114, 1023}};
  for (auto [c, v] : expected) EXPECT_EQ(FisheyeTable[c], v) << c;
  for (int c = 0; c <= 216; ++c) EXPECT_EQ(FisheyeTable[c], FisheyeTable[216 - c]) << c;
  for (int c = 103; c <= 113; ++c) EXPECT_EQ(FisheyeTable[c], 1024) << c;
}

// Entries 326 and 976, the rounded 90 and 270 degrees, hold fixed values in place of a huge
// tangent. Their neighbours 325 and 977 lie half a step from the axis and show the true size, 64 *
// tan, with its sign.
TEST_F(TablesTest, TracerTablesNearTheAxes) {
  EXPECT_NEAR(YNextTable[1], 0.308853, 1e-6);
  EXPECT_NEAR(XNextTable[1], 13261.96, 0.01);
  EXPECT_NEAR(TangensTable[1], 0.0048258, 1e-7);
  EXPECT_NEAR(YNextTable[325], 26524.07, 0.01);
  EXPECT_NEAR(YNextTable[977], -26524.07, 0.01);
  EXPECT_EQ(YNextTable[326], 0.0);
  EXPECT_EQ(YNextTable[976], 0.0);
  EXPECT_EQ(TangensTable[326], 1.0);
  EXPECT_EQ(TangensTable[976], 1.0);
  EXPECT_EQ(XNextTable[0], 0.0);
  EXPECT_EQ(XNextTable[651], 0.0);
  EXPECT_EQ(XNextTable[1302], 0.0);
  EXPECT_EQ(TangensTable[0], 0.0);
  EXPECT_LT(std::abs(TangensTable[651]), 1e-9);
  EXPECT_LT(std::abs(TangensTable[1302]), 1e-9);
  // The angle sequence is accumulated, not recomputed: entry i is i steps on.
  EXPECT_NEAR(TangensTable[217], std::tan(60.0 * std::numbers::pi / 180.0), 1e-9);
}

// Heights are 10000 / d, with 32000 standing in at d = 0. Distances 32, 160, 800 and 4000 give
// exact halves: 312.5 becomes 312 and 2.5 becomes 2.
TEST_F(TablesTest, HeightsRoundHalvesToEven) {
  const std::pair<int, int> expected[] = {
      {0, 32000}, {1, 10000}, {2, 5000}, {3, 3333}, {31, 323}, {32, 312}, {33, 303},
      {159, 63},  {160, 62},  {161, 62}, {799, 13}, {800, 12}, {801, 12}, {3999, 3},
      {4000, 2},  {4001, 2},  {6666, 2}, {6667, 1}, {9050, 1}};
  for (auto [d, h] : expected) EXPECT_EQ(HeightTable[d], h) << d;
}

TEST_F(TablesTest, FloorTables) {
  const std::pair<int, int> invCos[] = {{0, 1181},  {102, 1024}, {108, 1024}, {114, 1024},
                                        {215, 1178}, {216, 1181}, {217, 1184}};
  for (auto [c, v] : invCos) EXPECT_EQ(FloorInvCosTable[c], v) << c;
  for (int c = 102; c <= 114; ++c) EXPECT_EQ(FloorInvCosTable[c], 1024) << c;
  // Rows hold 5222400 / |r - 100|, rounded: row 109 is 5222400 / 9 = 580267. Row 100 would divide
  // by zero and holds 0.
  const std::pair<int, int> rows[] = {{99, 5222400}, {101, 5222400}, {102, 2611200},
                                      {109, 580267}, {9, 57389},     {191, 57389},
                                      {8, 56765},    {192, 56765},   {0, 52224},
                                      {200, 52224},  {100, 0}};
  for (auto [r, v] : rows) EXPECT_EQ(FloorRowTable[r], v) << r;
  // The small bias added to each angle shows near 90 degrees: the cosines at 325 and 326 would be
  // 2.47 and -2.47, but the bias lowers both by about 0.34, giving 2 and -3.
  struct Trig {
    int angle, sin, cos;
  } trig[] = {{0, 0, 1024},     {1302, 0, 1024}, {1, 5, 1024},      {100, 475, 907},
              {325, 1024, 2},   {326, 1024, -3}, {651, 0, -1024},   {976, -1024, -2},
              {1301, -5, 1024}};
  for (const Trig& t : trig) {
    EXPECT_EQ(FloorSinusTable[t.angle], t.sin) << t.angle;
    EXPECT_EQ(FloorCosinusTable[t.angle], t.cos) << t.angle;
  }
}

// The 64-bit mantissa times 2^-75 is 0x1.571814C9BBA0549Ep-12; a double keeps 13 hex digits after
// the point, and the remaining 49E rounds down.
TEST(FloorAngles, BiasIsTheExtendedValueNearestItsDecimal) {
  EXPECT_EQ(FloorAngleBias, (Extended{false, 0xAB8C0A64DDD02A4Fu, -75}));
  InitAngleConstants();
  EXPECT_EQ(FloorAngle(0), 0x1.571814c9bba05p-12);  // the bias alone, rounded to double
}

#if LDBL_MANT_DIG == 64
// Where long double is the x87 format, the emulated angles are the ones it
// forms, for every angle the tables take and far beyond.
TEST(FloorAngles, AreTheX87LongDoubleAnglesRoundedToDouble) {
  InitAngleConstants();
  constexpr long double Pi = 3.141592653589793238462643383279502884L;
  // Covers nearly four turns each way, negative angles included.
  for (int units = -5000; units <= 5000; ++units)
    ASSERT_EQ(FloorAngle(units),
              static_cast<double>(2.0L * Pi * units / Angle360 + 0.0003272L))
        << units;
}
#endif

// Roots are rounded down: 5475 gives 73 because 74 * 74 is 5476.
TEST(IntSqrt, ListedValues) {
  const std::pair<uint32_t, uint16_t> cases[] = {
      {0, 0},         {1, 1},         {2, 1},           {3, 1},          {4, 2},
      {15, 3},        {16, 4},        {1023, 31},       {1024, 32},      {65535, 255},
      {65536, 256},   {5475, 73},     {5476, 74},       {81920000, 9050}, {81919999, 9050},
      {2147483648u, 46340}, {4294967295u, 65535}};
  for (auto [n, r] : cases) {
    EXPECT_EQ(IntSqrt(n), r) << n;
    EXPECT_EQ(IntSqrtFast(n), r) << n;
  }
}

// With both never decreasing, this makes the two equal for every input.
TEST(IntSqrt, EverySquareAndTheNumberBelowIt) {
  // Stops at 65535, whose square 4294836225 still fits in 32 bits; the next one would wrap to 0.
  // The numbers above that square are covered by the check of the largest input after the loop.
  for (uint32_t r = 1; r <= 65535; ++r) {
    const uint32_t square = r * r;
    ASSERT_EQ(IntSqrt(square), r);
    ASSERT_EQ(IntSqrt(square - 1), r - 1);
    ASSERT_EQ(IntSqrtFast(square), r);
    ASSERT_EQ(IntSqrtFast(square - 1), r - 1);
  }
  EXPECT_EQ(IntSqrtFast(0xFFFFFFFFu), 65535);
}

// The counter is 64 bits wide so that it can pass 0xFFFFFFFF and end the loop; a 32-bit one would
// wrap round and never stop.
TEST(IntSqrt, NeverDecreases) {
  uint16_t last = 0, lastFast = 0;
  // Every number up to 2^20, then a stride through the rest of the range.
  for (uint64_t n = 0; n <= 0xFFFFFFFFu; n += (n < (1u << 20) ? 1 : 4099)) {
    const uint16_t r = IntSqrt(static_cast<uint32_t>(n)), fast = IntSqrtFast(static_cast<uint32_t>(n));
    ASSERT_GE(r, last) << n;
    ASSERT_GE(fast, lastFast) << n;
    last = r;
    lastFast = fast;
  }
}

}  // namespace
}  // namespace qvn
