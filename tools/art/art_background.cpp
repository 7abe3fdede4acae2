// The background: a bevelled slate frame around the view window and a panel
// with the title and the controls.
#include <string_view>

#include "draw/pixel_font.h"
#include "platform/platform.h"
#include "tools/art/art_noise.h"

namespace qvn::art {

namespace {

using tool::IndexedPicture;

// The view window the renderers draw every frame; the background leaves it black.
constexpr int ViewLeft = 7, ViewRight = 224, ViewTop = 8, ViewBottom = 190;
constexpr int PanelLeft = 232, PanelRight = 316, PanelTop = 8, PanelBottom = 190;

struct Page {
  IndexedPicture picture;
  uint8_t& at(int x, int y) { return picture.pixels[static_cast<size_t>(y) * ScreenWidth + x]; }
  bool inside(int x, int y) const { return x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight; }
};

// A sunk (or, with raised, standing) rectangle edge `width` pixels wide just
// outside the box: shadow on the upper and left side, light on the lower and right.
void Bevel(Page& p, int left, int top, int right, int bottom, int width, bool raised, const Ramp& ramp,
           int dark, int light) {
  for (int i = 1; i <= width; ++i) {
    int l = left - i, t = top - i, r = right + i, b = bottom + i;
    int fade = (width - i) * 14;  // the edge is steepest right at the opening
    for (int x = l; x <= r; ++x) {
      p.at(x, t) = Shade(ramp, (raised ? light : dark) + (raised ? -fade : fade), x, t);
      p.at(x, b) = Shade(ramp, (raised ? dark : light) + (raised ? fade : -fade), x, b);
    }
    for (int y = t + 1; y < b; ++y) {
      // The corners split along the diagonal, as a real chamfer does.
      p.at(l, y) = Shade(ramp, (raised ? light : dark) + (raised ? -fade : fade), l, y);
      p.at(r, y) = Shade(ramp, (raised ? dark : light) + (raised ? fade : -fade), r, y);
    }
  }
}

void Screw(Page& p, int cx, int cy) {
  for (int y = cy - 3; y <= cy + 3; ++y)
    for (int x = cx - 3; x <= cx + 3; ++x) {
      int dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
      if (d2 > 10) continue;
      int v = d2 > 6 ? (dx + dy > 0 ? 50 : 150) : 200 - (dx + dy) * 20;
      if (dx == dy || dx == dy + 1) v = 40;  // the slot
      p.at(x, y) = Shade(Brass, v, x, y);
    }
}

void Text(Page& p, int x, int y, std::string_view text, uint8_t colour, int scale = 1, int gap = 1,
          int shadow = -1) {
  const int advance = GlyphWidth * scale + gap;
  auto paint = [&](int offset, uint8_t ink) {
    ForEachLitPixel(text, x + offset, y + offset, scale, advance, [&](int px, int py) {
      for (int sy = 0; sy < scale; ++sy)
        for (int sx = 0; sx < scale; ++sx)
          if (p.inside(px + sx, py + sy)) p.at(px + sx, py + sy) = ink;
    });
  };
  // The shadow of a glyph never reaches the strokes of the glyph before it.
  if (shadow >= 0) paint(1, static_cast<uint8_t>(shadow));
  paint(0, colour);
}

// The title in brass: lit at the top of each stroke, darker below, with a shadow.
void Title(Page& p, int x, int y, std::string_view text, int scale, int gap) {
  Text(p, x, y, text, Navy.first, scale, gap, Navy.first);
  ForEachLitPixel(text, x, y, scale, GlyphWidth * scale + gap, [&](int px, int py) {
    for (int sy = 0; sy < scale; ++sy)
      for (int sx = 0; sx < scale; ++sx) {
        const int v = 240 - (py - y + sy) * 150 / (GlyphHeight * scale) - sx * 30;
        p.at(px + sx, py + sy) = Shade(Brass, v, px + sx, py + sy);
      }
  });
}

int Keycap(Page& p, int x, int y, std::string_view label) {
  int w = TextWidth(label) + 5, h = GlyphHeight + 4;
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) {
      int v = 150 - (yy - y) * 6;
      if (yy == y || xx == x) v = 230;
      if (yy == y + h - 1 || xx == x + w - 1) v = 50;
      p.at(xx, yy) = Shade(Steel, v, xx, yy);
    }
  Text(p, x + 3, y + 2, label, static_cast<uint8_t>(Steel.first + 1));
  return x + w;
}

void Divider(Page& p, int y) {
  for (int x = PanelLeft + 6; x <= PanelRight - 6; ++x) {
    int fromEdge = std::min(x - PanelLeft - 6, PanelRight - 6 - x);
    int v = std::min(200, 60 + fromEdge * 8);
    p.at(x, y) = Shade(Brass, v, x, y);
    p.at(x, y + 1) = Shade(Navy, 10, x, y + 1);
  }
}

void Centered(Page& p, int y, std::string_view text, uint8_t colour) {
  int inner = PanelRight - PanelLeft + 1;
  Text(p, PanelLeft + (inner - TextWidth(text)) / 2, y, text, colour, 1, 1, Navy.first);
}

}  // namespace

IndexedPicture MakeBackground() {
  Page p;
  p.picture.width = ScreenWidth;
  p.picture.height = ScreenHeight;
  p.picture.pixels.assign(static_cast<size_t>(ScreenWidth) * ScreenHeight, 0);

  // The frame: a slab of slate with a soft mottling and a few darker veins.
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x) {
      int v = 92 + (Fractal(x, y, 32, 5, 320, 91) - 128) / 3 + (HashByte(x, y, 92) - 128) / 16;
      int vein = Wrap(x / 2 + y + ValueNoise(x, y, 16, 16, 320, 93) / 3, 90);
      if (vein < 2) v -= 18;
      p.at(x, y) = Shade(Slate, v, x, y);
    }
  // The outer edge of the slab, raised.
  for (int i = 0; i < 2; ++i) {
    for (int x = i; x < ScreenWidth - i; ++x) {
      p.at(x, i) = Shade(Slate, 170 - i * 30, x, i);
      p.at(x, ScreenHeight - 1 - i) = Shade(Slate, 30 + i * 10, x, ScreenHeight - 1 - i);
    }
    for (int y = i; y < ScreenHeight - i; ++y) {
      p.at(i, y) = Shade(Slate, 150 - i * 30, i, y);
      p.at(ScreenWidth - 1 - i, y) = Shade(Slate, 30 + i * 10, ScreenWidth - 1 - i, y);
    }
  }

  // The view window sits in a sunk opening; its pixels are the renderers'.
  Bevel(p, ViewLeft, ViewTop, ViewRight, ViewBottom, 3, false, Slate, 20, 170);
  for (int y = ViewTop; y <= ViewBottom; ++y)
    for (int x = ViewLeft; x <= ViewRight; ++x) p.at(x, y) = 0;

  // The panel: a sunk navy plaque.
  Bevel(p, PanelLeft, PanelTop, PanelRight, PanelBottom, 3, false, Slate, 20, 170);
  for (int y = PanelTop; y <= PanelBottom; ++y)
    for (int x = PanelLeft; x <= PanelRight; ++x)
      p.at(x, y) = Shade(Navy, 70 + (Fractal(x, y, 16, 3, 320, 94) - 128) / 6 - (y - PanelTop) / 6, x, y);

  const int inner = PanelRight - PanelLeft + 1;
  const std::string_view title = "QVNTUT8";
  Title(p, PanelLeft + (inner - TextWidth(title, 2, 1)) / 2, PanelTop + 7, title, 2, 1);
  const uint8_t light = static_cast<uint8_t>(Grey.first + 27), dim = static_cast<uint8_t>(Grey.first + 19);
  const uint8_t brass = static_cast<uint8_t>(Brass.first + 12);
  Centered(p, PanelTop + 26, "RAY CASTER", light);
  Divider(p, PanelTop + 38);
  Centered(p, PanelTop + 45, "CONTROLS", brass);

  struct Control {
    std::string_view keys[2];
    std::string_view action;
  };
  static constexpr Control Controls[] = {
      {{"^", "_"}, "WALK"}, {{"<", ">"}, "TURN"}, {{"SPACE", ""}, "DOOR"},
      {{"I", ""}, "ICE FLOOR"}, {{"ESC", ""}, "QUIT"}};
  int y = PanelTop + 58;
  for (const Control& c : Controls) {
    int x = PanelLeft + 6;
    for (std::string_view k : c.keys)
      if (!k.empty()) x = Keycap(p, x, y, k) + 2;
    Text(p, x + 3, y + 2, c.action, light, 1, 1, Navy.first);
    y += 15;
  }
  Divider(p, y + 2);
  Centered(p, y + 10, "-NOFLOOR", brass);
  Centered(p, y + 20, "FLAT FLOOR", dim);
  Centered(p, y + 30, "AND CEILING", dim);

  // Brass screws hold the plaque.
  for (int sx : {PanelLeft + 5, PanelRight - 5}) Screw(p, sx, PanelBottom - 5);
  return p.picture;
}

}  // namespace qvn::art
