// PNG files for the tools: pages and pictures go out through the palette as
// 8-bit RGB, and any PNG comes in as 8-bit RGB.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace qvn::tool {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // row by row, 3 bytes a pixel
};

// All throw std::runtime_error as "FILE: what is wrong" (EncodePng without the file).
std::vector<uint8_t> EncodePng(const RgbImage& image);
void WritePng(const std::filesystem::path& file, const RgbImage& image);
// `file` names the bytes in messages.
RgbImage DecodePng(const std::vector<uint8_t>& bytes, const std::filesystem::path& file);
RgbImage ReadPng(const std::filesystem::path& file);

// `dac` is 768 bytes: red, green and blue of entries 0..255.
RgbImage IndexedToRgb(const uint8_t* indices, int width, int height, const uint8_t dac[768]);

}  // namespace qvn::tool
