// An 8-bit indexed PNG file: the pixels as palette indices and the palette as
// 256 colours, compressed by the project's own deflate. One encoder for the
// window's screenshots, the browser page's and the tools' frames, so that the
// same frame gives the same file everywhere.
#pragma once

#include <cstdint>
#include <vector>

namespace qvn {

// `pixels` holds width x height indices row by row; `palette` 768 bytes of
// 8-bit red, green and blue for entries 0..255.
std::vector<uint8_t> EncodeIndexedPng(const uint8_t* pixels, int width, int height,
                                      const uint8_t* palette);

}  // namespace qvn
