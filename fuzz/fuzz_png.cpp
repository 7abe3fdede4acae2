// PNG reading on arbitrary bytes: an image of sane size, or a
// std::runtime_error naming the file.
//
// libpng refuses a chunk whose CRC does not match at once, so most mutations
// would stop at the first CRC. Each input is therefore also read with every
// chunk's CRC made right, which takes the mutations on into the chunks'
// contents and the image data.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "tools/pictures/png_image.h"

using namespace qvn::tool;

namespace {

uint32_t Big32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The same bytes with the CRC of every whole chunk after the signature
// recomputed; a chunk cut short ends the walk and stays as it is.
std::vector<uint8_t> WithChunkCrcsMadeRight(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  constexpr size_t SignatureSize = 8, LengthSize = 4, TypeSize = 4, CrcSize = 4;
  size_t at = SignatureSize;
  while (at + LengthSize + TypeSize + CrcSize <= size) {
    const uint32_t length = Big32(&bytes[at]);
    if (length > size - at - LengthSize - TypeSize - CrcSize) break;
    const uint8_t* typeAndData = &bytes[at + LengthSize];
    const uLong crc = crc32(crc32(0, nullptr, 0), typeAndData, TypeSize + length);
    uint8_t* stored = &bytes[at + LengthSize + TypeSize + length];
    for (int i = 0; i < 4; ++i) stored[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    at += LengthSize + TypeSize + length + CrcSize;
  }
  return bytes;
}

void ReadAndCheck(const uint8_t* data, size_t size) {
  const auto file = qvn::fuzz::ScratchDir() / "fuzz.png";
  qvn::fuzz::WriteFile(file, data, size);
  RgbImage image;
  try {
    image = ReadPng(file);
  } catch (const std::runtime_error& e) {
    qvn::fuzz::Check(std::string(e.what()).starts_with(file.string() + ": "), "the error names the file");
    return;
  }
  qvn::fuzz::CountAccepted();
  qvn::fuzz::Check(image.width >= 1 && image.width <= 4096 && image.height >= 1 && image.height <= 4096,
                   "an image read has a size of 1..4096 each way");
  qvn::fuzz::Check(image.rgb.size() == static_cast<size_t>(image.width) * image.height * 3,
                   "an image read has three bytes a pixel");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReadAndCheck(data, size);
  const std::vector<uint8_t> repaired = WithChunkCrcsMadeRight(data, size);
  if (!std::equal(repaired.begin(), repaired.end(), data)) ReadAndCheck(repaired.data(), repaired.size());
  return 0;
}
