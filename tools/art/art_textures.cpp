// The eight textures. Walls show only the even texture columns and never
// columns 126 and 127; floors and ceilings show only even rows and columns.
// So every line and seam here is at least two texels wide.
#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "tools/art/art_noise.h"
#include "world/texture_slots.h"

namespace qvn::art {

namespace {

constexpr int S = TextureSize;

using tool::IndexedPicture;

IndexedPicture Blank() {
  IndexedPicture p;
  p.width = p.height = S;
  p.pixels.assign(static_cast<size_t>(S) * S, 0);
  return p;
}

void Fill(IndexedPicture& p, const std::function<uint8_t(int, int)>& texel) {
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.pixels[static_cast<size_t>(y) * p.width + x] = texel(x, y);
}

// Fine grain common to all rough surfaces: -amount..amount.
int Grain(int x, int y, uint32_t seed, int amount) { return HashByte(x, y, seed) * (2 * amount + 1) / 256 - amount; }

// --- Brick: eight courses of 16 rows, bricks 32 wide, every other course shifted by half.
uint8_t BrickTexel(int x, int y) {
  int course = y / 16, ly = y % 16;
  int bx = Wrap(x + (course & 1) * 16, S), brick = bx / 32, lx = bx % 32;
  if (ly >= 14 || lx >= 30) {
    // Mortar, darker right under the brick above where it is shadowed.
    int v = 112 + (Fractal(x, y, 16, 3, S, 11) - 128) / 3 + Grain(x, y, 12, 10);
    if (ly == 14) v -= 34;
    if (lx == 30 && ly < 14) v -= 20;
    return Shade(Grey, v, x, y);
  }
  int id = HashByte(brick, course, 13);
  int v = 132 + (id - 128) / 4;
  if (id < 40) v -= 38;   // a burnt brick here and there
  if (id > 236) v += 22;  // and a pale one
  v += (Fractal(x, y, 32, 4, S, 14) - 128) / 3 + Grain(x, y, 15, 12);
  // Pitted surface: dark specks where a coarse noise peaks.
  if (ValueNoise(x, y, 4, 4, S, 16 + static_cast<uint32_t>(id)) > 222) v -= 30;
  // Rounded edges: light along the top and left, dark along the bottom and right.
  if (ly == 0) v += 26;
  else if (ly == 1) v += 12;
  if (lx <= 1) v += 12;
  if (ly == 13) v -= 36;
  else if (ly == 12) v -= 14;
  if (lx >= 28) v -= 18;
  // Chipped corners show the mortar's shadow.
  int corner = std::min(lx, 29 - lx) + std::min(ly, 13 - ly);
  if (corner < 2 && HashByte(brick, course, 17) < 150) return Shade(Grey, 70, x, y);
  return Shade(BrickRed, v, x, y);
}

// --- Stone: four rows of large dressed blocks of different widths with deep joints.
struct StoneLayout {
  int rowTop[5] = {0, 36, 64, 98, 128};
  int offset[4], joints[4][3];
};

StoneLayout MakeStoneLayout() {
  StoneLayout l;
  static constexpr int Widths[4][3] = {{48, 44, 36}, {40, 52, 36}, {56, 36, 36}, {42, 42, 44}};
  for (int r = 0; r < 4; ++r) {
    l.offset[r] = (HashByte(r, 0, 21) % 64) & ~1;
    int at = 0;
    for (int j = 0; j < 3; ++j) {
      l.joints[r][j] = at;
      at += Widths[r][j];
    }
  }
  return l;
}

uint8_t StoneTexel(int x, int y) {
  static const StoneLayout l = MakeStoneLayout();
  int row = 0;
  while (y >= l.rowTop[row + 1]) ++row;
  int top = l.rowTop[row], bottom = l.rowTop[row + 1] - 1;
  int sx = Wrap(x - l.offset[row], S);
  int block = 2;
  while (block > 0 && sx < l.joints[row][block]) --block;
  int left = l.joints[row][block], right = (block == 2 ? S : l.joints[row][block + 1]) - 1;
  int dl = sx - left, dr = right - sx, dt = y - top, db = bottom - y;
  int edge = std::min(std::min(dl, dr), std::min(dt, db));
  // Irregular joints: the noise eats into the block edges.
  int ragged = ValueNoise(x, y, 8, 8, S, 22) / 96;
  if (edge < 2 + ragged) {
    int v = 46 + Grain(x, y, 23, 10);
    return Shade(Slate, v, x, y);
  }
  int id = HashByte(block, row, 24);
  int v = 128 + (id - 128) / 3;
  v += (Fractal(x + id, y, 32, 5, S, 25) - 128) / 2 + Grain(x, y, 26, 9);
  // Chisel marks: short dark dents.
  if (ValueNoise(x, y, 4, 8, S, 27) > 226) v -= 32;
  // Bevelled faces catch the light from the upper left.
  int bevel = 6 + ragged;
  if (dt < bevel && dt <= std::min(dl, dr)) v += 40 - dt * 4;
  else if (dl < bevel && dl <= db) v += 22 - dl * 2;
  else if (db < bevel) v -= 46 - db * 5;
  else if (dr < bevel) v -= 30 - dr * 3;
  // A crack across some blocks.
  if (id % 3 == 0) {
    int cx = left + (right - left) * (HashByte(block, row, 28) % 64 + 32) / 128;
    int wobble = (ValueNoise(x, y, 4, 8, S, 29) - 128) / 24;
    if (std::abs(sx - cx - (y - top) / 2 + wobble) <= 1 && dt > 4 && db > 10) v = 40;
  }
  return Shade(Slate, v, x, y);
}

// --- Wood: vertical planks under a top rail and over a skirting board.
uint8_t WoodTexel(int x, int y) {
  static constexpr int PlankLeft[5] = {0, 30, 62, 96, 128};
  if (y < 10 || y >= 112) {
    // Rails: horizontal boards with horizontal grain and a moulded edge.
    bool skirting = y >= 112;
    int ly = skirting ? y - 112 : y;
    int v = (skirting ? 92 : 120) + (ValueNoise(x, y * 8, 32, 4, S * 8, 31) - 128) / 3 + Grain(x, y, 32, 6);
    int ring = Wrap(y * 24 + ValueNoise(x, y, 32, 4, S, 33) / 2, 64);
    v -= std::abs(ring - 32) < 6 ? 24 : 0;
    if (!skirting) {
      if (ly == 0) v += 30;
      if (ly >= 8) v -= 50;
    } else {
      if (ly <= 1) v += 34;
      if (ly == 2) v -= 30;
      if (ly >= 14) v -= 30;
    }
    return Shade(Wood, v, x, y);
  }
  int plank = 0;
  while (x >= PlankLeft[plank + 1]) ++plank;
  int lx = x - PlankLeft[plank], width = PlankLeft[plank + 1] - PlankLeft[plank];
  if (lx >= width - 2) return Shade(Wood, 18 + Grain(x, y, 34, 6), x, y);  // the gap between planks
  int id = HashByte(plank, 0, 35);
  int v = 118 + (id - 128) / 3;
  // Grain: stripes along the plank, bent by a slow noise so they wander.
  int warp = ValueNoise(x, y, 8, 64, S, 36 + static_cast<uint32_t>(plank)) - 128;
  int stripe = Wrap(lx * 22 + warp + id, 96);
  v += std::abs(stripe - 48) / 2 - 12;
  v += (ValueNoise(x, y, 2, 32, S, 37) - 128) / 5 + Grain(x, y, 38, 5);
  // A knot on some planks: a dark ellipse with rings around it.
  int ky = 26 + id % 64, kx = width / 2 - 2;
  int dx = (lx - kx) * 3, dy = y - ky;
  int d = ISqrt(dx * dx + dy * dy);
  if (id % 2 == 0 && d < 24) v -= d < 7 ? 60 - d * 3 : (d % 6 < 2 ? 26 : 0);
  // Edges of the plank: rounded, light on the left, dark on the right.
  if (lx <= 1) v += 28;
  if (lx >= width - 4) v -= 24;
  // Two nails at the top and bottom of every plank.
  int nx = lx - (width / 2 - 2), nyTop = y - 15, nyBottom = y - 106;
  if ((nx >= -2 && nx <= 1) && ((nyTop >= -2 && nyTop <= 1) || (nyBottom >= -2 && nyBottom <= 1)))
    return Shade(Steel, nx < 0 && (nyTop < 0 || (nyBottom < 0 && nyBottom >= -2)) ? 190 : 70, x, y);
  return Shade(Wood, v, x, y);
}

// Rivet heads: a lit dome of radius 3 at (cx, cy). Returns -1 away from it.
int Rivet(int x, int y, int cx, int cy) {
  int dx = x - cx, dy = y - cy;
  int d2 = dx * dx + dy * dy;
  if (d2 > 12) return -1;
  if (d2 > 7) return dx + dy > 0 ? 40 : 120;  // rim: shadow below right, light above left
  return Clamp255(190 - (dx + dy) * 22 - d2 * 6);
}

// --- Metal: four riveted plates of brushed steel.
uint8_t MetalTexel(int x, int y) {
  int lx = x % 64, ly = y % 64, plate = (y / 64) * 2 + x / 64;
  // Seams: a dark groove with a lit edge below and right of it.
  if (lx <= 1 || ly <= 1) return Shade(Steel, 18 + Grain(x, y, 41, 6), x, y);
  if (lx <= 3 || ly <= 3) return Shade(Steel, 175 + Grain(x, y, 41, 6), x, y);
  for (int i = 10; i <= 58; i += 16) {
    for (int r : {Rivet(lx, ly, i, 8), Rivet(lx, ly, i, 58), Rivet(lx, ly, 8, i + 4), Rivet(lx, ly, 58, i + 4)})
      if (r >= 0) return Shade(Steel, r, x, y);
  }
  int id = HashByte(plate, 0, 42);
  // Brushed: each row its own streak, smeared along x.
  int v = 112 + (id - 128) / 5;
  v += (ValueNoise(x, y, 32, 1, S, 43) - 128) / 4 + (HashByte(0, y, 44) - 128) / 10;
  // A broad sheen across each plate, from the upper left.
  v += (64 - lx - ly) / 2 + 20;
  // Grime gathers toward the bottom of the wall.
  int grime = (Fractal(x, y, 32, 3, S, 45) - 100) * y / 256;
  if (grime > 0) v -= grime;
  // Scratches: thin bright diagonals.
  if (Wrap(x * 3 + y + HashByte(plate, 1, 46), 97) == 0 && ValueNoise(x, y, 16, 16, S, 47) > 150) v += 60;
  // A raised frame inside the seams.
  if (lx == 4 || ly == 4) v += 10;
  if (lx >= 62 || ly >= 62) v -= 30;
  return Shade(Steel, v, x, y);
}

// --- Door: steel frame edges, a painted leaf with two sunk panels, and the
// handle on the leading edge (texture column 0 is the side that slides).
uint8_t DoorTexel(int x, int y) {
  // Steel bands on the edges and at top and bottom.
  bool leading = x < 8, trailing = x >= 116, band = y < 6 || y >= 122;
  if (leading || trailing || band) {
    int v = 120 + (ValueNoise(x, y, 32, 1, S, 51) - 128) / 5;
    if (leading) v += x < 2 ? 60 : (x >= 6 ? -50 : 0);
    if (trailing) v += x < 118 ? 50 : (x >= 122 ? -40 : 0);
    if (band && !leading && !trailing) v += (y == 0 || y == 122) ? 50 : ((y == 5 || y == 127) ? -45 : 0);
    for (int ry = 3; ry <= 124; ry += 121)
      for (int rx = 16; rx < 116; rx += 24) {
        int r = Rivet(x, y, rx, ry);
        if (r >= 0) return Shade(Steel, r, x, y);
      }
    for (int ry = 20; ry < 122; ry += 24) {
      int r = Rivet(x, y, trailing ? 120 : 4, ry);
      if (r >= 0 && (leading || trailing)) return Shade(Steel, r, x, y);
    }
    return Shade(Steel, v, x, y);
  }
  // The pull handle: a vertical brass bar on two mounts, and a lock plate below it.
  if (x >= 14 && x <= 19 && y >= 50 && y <= 78) {
    int v = 150 + (x <= 15 ? 70 : (x >= 19 ? -80 : 0)) + (y == 50 || y == 78 ? -40 : 0);
    return Shade(Brass, v, x, y);
  }
  if (x >= 12 && x <= 21 && ((y >= 46 && y <= 50) || (y >= 78 && y <= 82)))
    return Shade(Brass, 110 + (y == 46 || y == 78 ? 60 : 0) - (x == 21 ? 50 : 0), x, y);
  if (x >= 12 && x <= 21 && y >= 88 && y <= 102) {
    bool keyhole = x >= 16 && x <= 17 && y >= 92 && y <= 98;
    if (keyhole) return Black;
    return Shade(Brass, 130 + (y == 88 ? 70 : 0) + (x == 12 ? 40 : 0) - (x == 21 || y == 102 ? 60 : 0), x, y);
  }
  // The painted leaf, with vertical brush strokes and worn paint near the handle.
  int v = 150 + (ValueNoise(x, y, 2, 32, S, 52) - 128) / 6 + Grain(x, y, 53, 6);
  int wear = ValueNoise(x, y, 8, 8, S, 54);
  if (x < 34 && y > 40 && y < 100 && wear > 205) return Shade(Steel, 100 + Grain(x, y, 55, 20), x, y);
  // Two sunk panels, top and bottom, lit from the upper left.
  auto panel = [&](int top, int bottom) {
    int left = 34, right = 106;
    if (x < left - 4 || x > right + 4 || y < top - 4 || y > bottom + 4) return false;
    int dl = x - (left - 4), dr = right + 4 - x, dt = y - (top - 4), db = bottom + 4 - y;
    if (dt < 4 && dt <= dl && dt <= dr) v -= 70;       // shadowed upper slope
    else if (dl < 4 && dl <= db) v -= 50;             // shadowed left slope
    else if (db < 4) v += 45;                         // lit lower slope
    else if (dr < 4) v += 30;                         // lit right slope
    else {
      v -= 22;  // the panel face
      int dx = x - (left + right) / 2, dy = y - (top + bottom) / 2;
      if (std::abs(dx) * (bottom - top) + std::abs(dy) * (right - left) < (right - left) * (bottom - top) / 4)
        v += 16;  // a raised field in the middle of the panel
    }
    return true;
  };
  if (!panel(16, 54)) panel(72, 112);
  return Shade(Paint, v, x, y);
}

// --- Floor: octagonal terracotta tiles, four to a cell, with small slate
// squares where their cut corners meet.
uint8_t FloorTexel(int x, int y) {
  int lx = x % 64, ly = y % 64;
  int ex = std::min(lx, 64 - lx), ey = std::min(ly, 64 - ly);
  int corner = ex + ey;  // distance to the nearest tile corner, along the axes
  if (corner < 16) {
    if (corner >= 13) return Shade(Grey, 88 + Grain(x, y, 61, 10), x, y);  // grout ring
    int v = 100 + (Fractal(x, y, 8, 2, S, 62) - 128) / 4 + (ex < ey ? 16 : -10);
    return Shade(Slate, v, x, y);
  }
  if (ex < 2 || ey < 2) return Shade(Grey, 88 + Grain(x, y, 61, 10), x, y);  // grout lines
  int tile = (y / 64 + (ly >= 32 ? 0 : 0)) * 2 + x / 64;
  int id = HashByte(tile, 0, 63);
  int v = 128 + (id - 128) / 4 + (Fractal(x, y, 16, 4, S, 64) - 128) / 3 + Grain(x, y, 65, 8);
  // Glazed, slightly domed: lit toward the upper left edges, darker at the lower right.
  int dx = lx - 32, dy = ly - 32;
  v -= (dx + dy) / 3;
  if (corner < 20 || ex < 5 || ey < 5) v += (lx < 32) == (ly < 32) ? (lx < 32 ? 18 : -22) : 0;
  // Worn patches.
  if (ValueNoise(x, y, 16, 16, S, 66) > 200) v += 14;
  return Shade(Terracotta, v, x, y);
}

// Cracks in the ice: wandering lines that wrap around the texture, with
// shorter branches; a crack is two texels wide and lit along one side.
struct CrackMap {
  uint8_t depth[S][S] = {};  // 0 none, 2 crack, 1 its lit edge
};

// Unit vectors of 32 directions in 8.8 fixed point.
constexpr int DirX[32] = {256, 251, 237, 213, 181, 142, 98, 50, 0, -50, -98, -142, -181, -213, -237, -251,
                          -256, -251, -237, -213, -181, -142, -98, -50, 0, 50, 98, 142, 181, 213, 237, 251};
constexpr int DirY[32] = {0, 50, 98, 142, 181, 213, 237, 251, 256, 251, 237, 213, 181, 142, 98, 50,
                          0, -50, -98, -142, -181, -213, -237, -251, -256, -251, -237, -213, -181, -142, -98, -50};

void Crack(CrackMap& m, int x, int y, int dir, int length, uint32_t seed, int depth) {
  // Positions in 8.8 fixed point.
  int fx = x * 256, fy = y * 256;
  for (int s = 0; s < length; ++s) {
    int turn = HashByte(s, depth, seed);
    if (turn < 40) dir = (dir + 1) & 31;
    else if (turn > 215) dir = (dir + 31) & 31;
    fx += DirX[dir];
    fy += DirY[dir];
    int px = fx >> 8, py = fy >> 8;
    for (int oy = 0; oy < 2; ++oy)
      for (int ox = 0; ox < 2; ++ox) m.depth[Wrap(py + oy, S)][Wrap(px + ox, S)] = 2;
    uint8_t& lit = m.depth[Wrap(py + 2, S)][Wrap(px + 1, S)];
    if (lit == 0) lit = 1;
    if (depth < 2 && HashByte(s, depth + 7, seed) < 6)
      Crack(m, px, py, (dir + (turn & 1 ? 5 : 27)) & 31, length / 3, seed * 31u + static_cast<uint32_t>(s),
            depth + 1);
  }
}

CrackMap MakeCracks() {
  CrackMap m;
  for (int c = 0; c < 4; ++c)
    Crack(m, HashByte(c, 0, 71) / 2, HashByte(c, 1, 71) / 2, HashByte(c, 2, 71) & 31,
          60 + HashByte(c, 3, 71) / 3, 72u + static_cast<uint32_t>(c), 0);
  return m;
}

// --- Icy floor: pale, glossy, with streaks of reflected light and cracks.
uint8_t IceTexel(int x, int y) {
  static const CrackMap cracks = MakeCracks();
  int v = 156 + (Fractal(x, y, 64, 4, S, 74) - 128) / 2;
  // Gloss: broad diagonal bands of light, bent by the noise.
  int band = Wrap(x + y + ValueNoise(x, y, 32, 32, S, 75) / 4, 64);
  int glow = 20 - std::abs(band - 32);
  if (glow > 0) v += glow * 3;
  // Frost: a few bright specks.
  if (HashByte(x / 2, y / 2, 76) > 250) v += 50;
  // Air bubbles under the surface: small dark rings.
  if (ValueNoise(x, y, 4, 4, S, 77) > 236) v -= 30;
  uint8_t c = cracks.depth[y][x];
  if (c == 2) v = 112 + Grain(x, y, 78, 12);
  else if (c == 1) v += 50;
  return Shade(Ice, v, x, y);
}

// --- Ceiling: one coffer per cell, framed by plaster beams, with a rosette.
uint8_t CeilingTexel(int x, int y) {
  int ex = std::min(x, S - 1 - x), ey = std::min(y, S - 1 - y);
  int edge = std::min(ex, ey);
  int v = 92 + (Fractal(x, y, 32, 4, S, 81) - 128) / 5 + Grain(x, y, 82, 5);
  if (edge < 10) {
    v += 22;  // beams
    if (edge <= 1) v -= 34;  // the joint between two beams
    if (edge >= 8) v -= 16;
  } else if (edge < 18) {
    // Stepped sides of the coffer, lit from the middle of the room.
    v += (edge - 10) / 4 == 0 ? -12 : -26;
    if (ex < ey) v -= 8;
  } else {
    v -= 18;  // the coffer's face
    int dx = x - 64, dy = y - 64;
    int d = ISqrt(dx * dx + dy * dy);
    // A plaster rosette: a boss, a ring, petals.
    if (d < 16) {
      int petal = (std::abs(dx) + std::abs(dy)) % 8;
      v += d < 5 ? 50 - d * 6 : (d < 7 ? -18 : (petal < 4 ? 22 : 4) - (d > 13 ? 14 : 0));
    } else if (d < 20) {
      v += (d % 4 < 2) ? 12 : -6;
    }
  }
  return Shade(Plaster, v, x, y);
}

}  // namespace

IndexedPicture MakeTexture(int slot) {
  static const std::function<uint8_t(int, int)> Texels[9] = {
      nullptr, BrickTexel, StoneTexel, WoodTexel, MetalTexel, DoorTexel, FloorTexel, IceTexel, CeilingTexel};
  if (slot < 1 || slot > 8) throw std::invalid_argument("texture slots go from 1 to 8");
  IndexedPicture p = Blank();
  Fill(p, Texels[slot]);
  return p;
}

}  // namespace qvn::art
