// Integer noise and shading shared by the art generators. Everything tiles
// over the picture's side so that textures repeat without seams.
#pragma once

#include <algorithm>
#include <cstdint>

#include "tools/art/art.h"

namespace qvn::art {

inline uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ (seed + 1u) * 0xCB1AB31Fu;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// 0..255 from a hash.
inline int HashByte(int x, int y, uint32_t seed) {
  return static_cast<int>(Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) >> 24);
}

inline int Wrap(int v, int period) { return ((v % period) + period) % period; }

// Smooth value noise, 0..255, lattice every cellW x cellH pixels, repeating
// every `period` pixels on both axes; `period` must be a multiple of both cell sizes.
inline int ValueNoise(int x, int y, int cellW, int cellH, int period, uint32_t seed) {
  x = Wrap(x, period);
  y = Wrap(y, period);
  int gx = x / cellW, gy = y / cellH;
  int nx = period / cellW, ny = period / cellH;
  // Fractions in 0..255, eased with 3t^2 - 2t^3.
  int fx = (x % cellW) * 256 / cellW, fy = (y % cellH) * 256 / cellH;
  auto ease = [](int t) { return t * t * (768 - 2 * t) / 65536; };
  int ex = ease(fx), ey = ease(fy);
  int a = HashByte(gx, gy, seed), b = HashByte((gx + 1) % nx, gy, seed);
  int c = HashByte(gx, (gy + 1) % ny, seed), d = HashByte((gx + 1) % nx, (gy + 1) % ny, seed);
  int top = a * 256 + (b - a) * ex, bottom = c * 256 + (d - c) * ex;
  return (top * 256 + (bottom - top) * ey) / 65536;
}

// Several octaves from coarse to fine, each half the weight of the one before; 0..255.
inline int Fractal(int x, int y, int cell, int octaves, int period, uint32_t seed) {
  int sum = 0, weight = 0, w = 256;
  for (int o = 0; o < octaves && cell >= 1; ++o, cell /= 2, w /= 2) {
    sum += ValueNoise(x, y, cell, cell, period, seed + static_cast<uint32_t>(o) * 101u) * w;
    weight += w;
  }
  return sum / weight;
}

inline int Clamp255(int v) { return std::clamp(v, 0, 255); }

// A brightness 0..255 as an entry of `ramp`, ordered-dithered between its
// two nearest entries. The pattern works on 2 x 2 blocks because floors are
// sampled at even texels only.
inline uint8_t Shade(const Ramp& ramp, int value, int x, int y) {
  static constexpr int Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  value = Clamp255(value);
  int scaled = value * (ramp.length - 1);
  int level = scaled / 255, fraction = scaled % 255;
  if (fraction * 16 / 255 > Bayer[(y >> 1) & 3][(x >> 1) & 3]) ++level;
  return static_cast<uint8_t>(ramp.first + std::min(level, ramp.length - 1));
}

// Integer square root, for round shapes.
inline int ISqrt(int v) {
  if (v <= 0) return 0;
  int r = 0;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

}  // namespace qvn::art
