#include "tools/png_image.h"

#include <png.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/platform.h"

namespace qvn::tool {

namespace {

// libpng's simplified interface does its own error recovery, so no longjmp
// ever crosses our frames.
[[noreturn]] void Fail(const std::filesystem::path& file, png_image& png, const char* fallback) {
  std::string message = png.message[0] ? png.message : fallback;
  png_image_free(&png);
  throw std::runtime_error(file.string() + ": " + message);
}

// Guards against absurd headers before any pixel storage is made.
constexpr png_uint_32 MaxSide = 4096;

}  // namespace

void WritePng(const std::filesystem::path& file, const RgbImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3)
    throw std::runtime_error(file.string() + ": image has no pixels or the wrong size");
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&png, file.c_str(), 0, image.rgb.data(), 0, nullptr))
    Fail(file, png, "cannot write");
}

RgbImage ReadPng(const std::filesystem::path& file) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, file.c_str())) Fail(file, png, "cannot read");
  if (png.width == 0 || png.height == 0 || png.width > MaxSide || png.height > MaxSide)
    Fail(file, png, "image size out of range");
  // Any colour type and depth comes out as 8-bit RGB; transparent pixels are
  // laid over black.
  png.format = PNG_FORMAT_RGB;
  RgbImage image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr))
    Fail(file, png, "cannot read");
  return image;
}

RgbImage IndexedToRgb(const uint8_t* indices, int width, int height, const uint8_t dac[768]) {
  RgbImage image{width, height, {}};
  image.rgb.resize(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
    for (int k = 0; k < 3; ++k)
      image.rgb[i * 3 + k] = WidenDacLevel(dac[indices[i] * 3 + k]);
  return image;
}

}  // namespace qvn::tool
