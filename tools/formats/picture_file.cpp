/*
 * Packs a picture into its file bytes and unpacks it again, and checks palette files.
 * EncodePicture and DecodePicture mirror each other: four header bytes, then the pixels copied
 * unchanged. The two decoders accept bytes beyond what they need and drop them, and put the file's
 * escaped name in front of each fault.
 */
#include "tools/formats/picture_file.h"

#include <algorithm>
#include <stdexcept>

#include "text/escaped.h"
#include "world/pictures.h"

namespace qvn::tool {

std::vector<uint8_t> EncodePicture(const IndexedPicture& picture) {
  if (picture.width < 1 || picture.height < 1 || picture.width > MaxPictureSide ||
      picture.height > MaxPictureSide ||
      picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height))
    throw std::runtime_error("a picture is 1 to 65536 pixels on each side with one index per pixel");
  // Storing the side less one lets 65536 fit 16 bits as 65535, and leaves no way to write a zero
  // side. A width of 320 becomes 319, 0x013F, written as 3F 01.
  unsigned w = static_cast<unsigned>(picture.width - 1), h = static_cast<unsigned>(picture.height - 1);
  std::vector<uint8_t> bytes(4 + picture.pixels.size());
  bytes[0] = static_cast<uint8_t>(w & 0xFF);
  bytes[1] = static_cast<uint8_t>(w >> 8);
  bytes[2] = static_cast<uint8_t>(h & 0xFF);
  bytes[3] = static_cast<uint8_t>(h >> 8);
  std::copy(picture.pixels.begin(), picture.pixels.end(), bytes.begin() + 4);
  return bytes;
}

IndexedPicture DecodePicture(const std::vector<uint8_t>& bytes, const std::string& file) {
  if (bytes.size() < 4)
    throw std::runtime_error(EscapedPath(file) + ": " + std::to_string(bytes.size()) +
                             " bytes; a picture file starts with a 4-byte header");
  IndexedPicture p;
  p.width = (bytes[0] | bytes[1] << 8) + 1;
  p.height = (bytes[2] | bytes[3] << 8) + 1;
  // The product is formed in size_t because two large sides would overflow an int.
  size_t need = static_cast<size_t>(p.width) * static_cast<size_t>(p.height);
  if (bytes.size() - 4 < need)
    throw std::runtime_error(EscapedPath(file) + ": a " + std::to_string(p.width) + " x " + std::to_string(p.height) +
                             " picture needs " + std::to_string(need) + " pixel bytes, the file has " +
                             std::to_string(bytes.size() - 4));
  p.pixels.assign(bytes.begin() + 4, bytes.begin() + 4 + static_cast<long>(need));
  return p;
}

std::vector<uint8_t> DecodePalette(const std::vector<uint8_t>& bytes, const std::string& file) {
  if (bytes.size() < static_cast<size_t>(PaletteFileSize))
    throw std::runtime_error(EscapedPath(file) + ": " + std::to_string(bytes.size()) + " bytes; a palette file has " +
                             std::to_string(PaletteFileSize));
  std::vector<uint8_t> dac(bytes.begin(), bytes.begin() + PaletteFileSize);
  // Three bytes make one entry, so a fault at byte 10 is reported as entry 3.
  for (size_t i = 0; i < dac.size(); ++i)
    if (dac[i] > 63)
      throw std::runtime_error(EscapedPath(file) + ": entry " + std::to_string(i / 3) + " holds level " +
                               std::to_string(dac[i]) + "; colour levels go from 0 to 63");
  return dac;
}

}  // namespace qvn::tool
