// The palette: one smooth ramp per material, each from its shadow to its
// highlight, in 6-bit levels.
#include <initializer_list>

#include "tools/art/art.h"

namespace qvn::art {

namespace {

struct Key {
  int at;  // position in the ramp
  int r, g, b;
};

// Fills `ramp` by straight lines between the keys (the first key at 0, the last at length - 1).
void FillRamp(std::vector<uint8_t>& dac, const Ramp& ramp, std::initializer_list<Key> keys) {
  const Key* k = keys.begin();
  for (int i = 0; i < ramp.length; ++i) {
    while (k + 1 < keys.end() && (k + 1)->at < i) ++k;
    const Key& a = *k;
    const Key& b = k + 1 < keys.end() ? *(k + 1) : *k;
    int span = b.at - a.at, t = i - a.at;
    auto mix = [&](int p, int q) { return span == 0 ? p : (p * (span - t) * 2 + q * t * 2 + span) / (2 * span); };
    uint8_t* e = &dac[static_cast<size_t>(ramp.first + i) * 3];
    e[0] = static_cast<uint8_t>(mix(a.r, b.r));
    e[1] = static_cast<uint8_t>(mix(a.g, b.g));
    e[2] = static_cast<uint8_t>(mix(a.b, b.b));
  }
}

}  // namespace

std::vector<uint8_t> MakePalette() {
  std::vector<uint8_t> dac(768, 0);
  FillRamp(dac, Grey, {{0, 0, 0, 0}, {31, 60, 60, 61}});
  // Entry 35 is the flat ceiling colour: a dim warm plaster.
  FillRamp(dac, Plaster, {{0, 7, 6, 6}, {3, 21, 19, 17}, {9, 39, 36, 32}, {15, 58, 56, 51}});
  FillRamp(dac, BrickRed, {{0, 6, 2, 1}, {10, 25, 9, 5}, {20, 42, 18, 11}, {28, 53, 30, 20}, {31, 58, 40, 30}});
  FillRamp(dac, Slate, {{0, 4, 5, 7}, {16, 27, 29, 33}, {31, 55, 57, 59}});
  FillRamp(dac, Wood, {{0, 5, 2, 1}, {12, 22, 11, 4}, {24, 40, 24, 11}, {31, 53, 37, 21}});
  FillRamp(dac, Steel, {{0, 3, 4, 7}, {8, 23, 27, 33}, {15, 55, 58, 63}});
  // Entry 165 is the flat floor colour: a mid terracotta.
  FillRamp(dac, Terracotta, {{0, 13, 6, 4}, {5, 34, 17, 10}, {15, 58, 40, 28}});
  FillRamp(dac, Ice, {{0, 6, 12, 22}, {12, 26, 40, 52}, {24, 47, 57, 62}, {31, 62, 63, 63}});
  FillRamp(dac, Paint, {{0, 2, 6, 4}, {8, 10, 26, 18}, {15, 32, 50, 38}});
  FillRamp(dac, Brass, {{0, 10, 6, 1}, {8, 40, 28, 8}, {13, 58, 48, 20}, {15, 63, 60, 44}});
  FillRamp(dac, Navy, {{0, 2, 3, 8}, {7, 10, 14, 28}, {14, 36, 44, 60}});
  // 255 stays black, as the program sets it anyway.
  return dac;
}

}  // namespace qvn::art
