#include "tools/pictures/rgb_to_indexed.h"

#include <unordered_map>

#include "platform/platform.h"

namespace qvn::tool {

IndexedPicture RgbToIndexed(const RgbImage& image, const uint8_t dac[768]) {
  int wide[768];
  for (int i = 0; i < 768; ++i) wide[i] = WidenDacLevel(dac[i]);
  IndexedPicture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  std::unordered_map<uint32_t, uint8_t> nearest;
  for (size_t p = 0; p < picture.pixels.size(); ++p) {
    const uint8_t* c = &image.rgb[p * 3];
    uint32_t key = static_cast<uint32_t>(c[0]) << 16 | static_cast<uint32_t>(c[1]) << 8 | c[2];
    auto found = nearest.find(key);
    if (found == nearest.end()) {
      // The first of equally near entries wins, so exact colours map to their first entry.
      int best = 0, bestDistance = 1 << 30;
      for (int i = 0; i < 256 && bestDistance > 0; ++i) {
        int dr = c[0] - wide[i * 3], dg = c[1] - wide[i * 3 + 1], db = c[2] - wide[i * 3 + 2];
        int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
          bestDistance = d;
          best = i;
        }
      }
      found = nearest.emplace(key, static_cast<uint8_t>(best)).first;
    }
    picture.pixels[p] = found->second;
  }
  return picture;
}

}  // namespace qvn::tool
