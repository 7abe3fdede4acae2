#include "tools/pictures/png_image.h"

#include <png.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/platform.h"
#include "text/escaped.h"
#include "tools/formats/file_bytes.h"

namespace qvn::tool {

namespace {

// libpng's simplified interface does its own error recovery, so no longjmp
// ever crosses our frames. Its messages are the library's; the user gets
// what they mean for the file.
std::string DescribePngFailure(const char* message) {
  const std::string m = message;
  auto has = [&m](const char* part) { return m.find(part) != std::string::npos; };
  if (has("end of data") || has("Read Error") || has("Not enough image data")) return "truncated PNG";
  if (has("CRC")) return "damaged PNG: a checksum does not match";
  if (has("IHDR: invalid") || has("Image width") || has("Image height")) return "damaged PNG: invalid image header";
  if (has("chunk type") || has("IHDR") || has("out of place")) return "damaged PNG: chunks out of order or unknown";
  if (has("IDAT") || has("filter")) return "damaged PNG: the image data does not decompress";
  if (has("memory")) return "PNG too large to read";
  return "damaged PNG";
}

[[noreturn]] void Fail(const std::filesystem::path& file, png_image& png) {
  std::string message = DescribePngFailure(png.message);
  png_image_free(&png);
  throw std::runtime_error(EscapedPath(file.string()) + ": " + message);
}

// Guards against absurd headers before any pixel storage is made.
constexpr png_uint_32 MaxSide = 4096;
constexpr size_t SignatureSize = 8;

}  // namespace

std::vector<uint8_t> EncodePng(const RgbImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3)
    throw std::runtime_error("image has no pixels or the wrong size");
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // The first call measures, the second writes.
  png_alloc_size_t size = 0;
  std::vector<uint8_t> bytes;
  bool ok = png_image_write_to_memory(&png, nullptr, &size, 0, image.rgb.data(), 0, nullptr);
  if (ok) {
    bytes.resize(size);
    ok = png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgb.data(), 0, nullptr);
  }
  png_image_free(&png);
  if (!ok) throw std::runtime_error("cannot encode the PNG");
  bytes.resize(size);
  return bytes;
}

void WritePng(const std::filesystem::path& file, const RgbImage& image) {
  std::vector<uint8_t> bytes;
  try {
    bytes = EncodePng(image);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(EscapedPath(file.string()) + ": " + e.what());
  }
  WriteFileBytes(file, bytes);
}

RgbImage DecodePng(const std::vector<uint8_t>& bytes, const std::filesystem::path& file) {
  if (bytes.size() < SignatureSize || png_sig_cmp(bytes.data(), 0, SignatureSize) != 0)
    throw std::runtime_error(EscapedPath(file.string()) + ": not a PNG file");
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) Fail(file, png);
  if (png.width == 0 || png.height == 0 || png.width > MaxSide || png.height > MaxSide) {
    png_image_free(&png);
    throw std::runtime_error(EscapedPath(file.string()) + ": " + std::to_string(png.width) + " x " +
                             std::to_string(png.height) + " pixels; PNG images up to 4096 x 4096 are read");
  }
  // Any colour type and depth comes out as 8-bit RGB; transparent pixels are
  // laid over black.
  png.format = PNG_FORMAT_RGB;
  RgbImage image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) Fail(file, png);
  return image;
}

RgbImage ReadPng(const std::filesystem::path& file) { return DecodePng(ReadFileBytes(file), file); }

RgbImage IndexedToRgb(const uint8_t* indices, int width, int height, const uint8_t dac[768]) {
  RgbImage image{width, height, {}};
  image.rgb.resize(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
    for (int k = 0; k < 3; ++k)
      image.rgb[i * 3 + k] = WidenDacLevel(dac[indices[i] * 3 + k]);
  return image;
}

}  // namespace qvn::tool
