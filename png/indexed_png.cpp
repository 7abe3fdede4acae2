/*
 * Builds a whole PNG file in memory: signature, header, palette, one compressed data chunk and the
 * end chunk, in the order the format demands. Each chunk body is put together first, because its
 * length goes out ahead of it.
 */
#include "png/indexed_png.h"

#include <array>
#include <string_view>

#include "png/deflate.h"

namespace qvn {

namespace {

constexpr std::array<uint8_t, 8> Signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t ColourTypeIndexed = 3;
constexpr uint8_t FilterNone = 0;

// Works on the raw register: the caller passes all ones and inverts the result. The table is built
// once, on the first call.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

void PutUint32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length counts the body alone, while the checksum covers type and body, hence `typeAt` after
// the length. `type` must be four characters.
void PutChunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& body) {
  PutUint32(out, static_cast<uint32_t>(body.size()));
  const size_t typeAt = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), body.begin(), body.end());
  const uint32_t crc = Crc32(out.data() + typeAt, out.size() - typeAt, 0xFFFFFFFFu) ^ 0xFFFFFFFFu;
  PutUint32(out, crc);
}

}  // namespace

std::vector<uint8_t> EncodeIndexedPng(const uint8_t* pixels, int width, int height,
                                      const uint8_t* palette) {
  std::vector<uint8_t> png(Signature.begin(), Signature.end());

  std::vector<uint8_t> header;
  PutUint32(header, static_cast<uint32_t>(width));
  PutUint32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, ColourTypeIndexed, 0, 0, 0});  // depth, type, deflate, filters, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "PLTE", std::vector<uint8_t>(palette, palette + 768));

  // Palette indices are not filtered: the differences of unrelated colours
  // compress no better than the indices themselves.
  std::vector<uint8_t> rows;
  // Each row takes one byte more than its pixels, for the filter type: 320 x 200 gives 321 * 200 =
  // 64200 bytes.
  rows.reserve(static_cast<size_t>(width + 1) * height);
  for (int y = 0; y < height; ++y) {
    rows.push_back(FilterNone);
    const uint8_t* row = pixels + static_cast<size_t>(y) * width;
    rows.insert(rows.end(), row, row + width);
  }
  PutChunk(png, "IDAT", ZlibCompress(rows.data(), rows.size()));
  // Even with an empty body the chunk carries a zero length and a checksum of its type.
  PutChunk(png, "IEND", {});
  return png;
}

}  // namespace qvn
