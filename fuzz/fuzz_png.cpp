// PNG reading on arbitrary bytes: an image of sane size, or a
// std::runtime_error naming the file.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tools/png_image.h"

using namespace qvn::tool;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto file = qvn::fuzz::ScratchDir() / "fuzz.png";
  qvn::fuzz::WriteFile(file, data, size);
  RgbImage image;
  try {
    image = ReadPng(file);
  } catch (const std::runtime_error& e) {
    qvn::fuzz::Check(std::string(e.what()).starts_with(file.string() + ": "), "the error names the file");
    return 0;
  }
  qvn::fuzz::CountAccepted();
  qvn::fuzz::Check(image.width >= 1 && image.width <= 4096 && image.height >= 1 && image.height <= 4096,
                   "an image read has a size of 1..4096 each way");
  qvn::fuzz::Check(image.rgb.size() == static_cast<size_t>(image.width) * image.height * 3,
                   "an image read has three bytes a pixel");
  return 0;
}
