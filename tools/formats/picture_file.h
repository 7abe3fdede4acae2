// Picture files in memory: a header of width - 1 and height - 1 (16-bit,
// little-endian), then the rows of palette indices from the top down.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvn::tool {

struct IndexedPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width * height, row-major
};

inline constexpr int MaxPictureSide = 65536;

std::vector<uint8_t> EncodePicture(const IndexedPicture& picture);
// Throws std::runtime_error naming `file` for a header without its pixels.
IndexedPicture DecodePicture(const std::vector<uint8_t>& bytes, const std::string& file);

// A palette file's 768 bytes; throws for fewer bytes or a level above 63.
std::vector<uint8_t> DecodePalette(const std::vector<uint8_t>& bytes, const std::string& file);

}  // namespace qvn::tool
