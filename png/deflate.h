// A zlib stream of our own making: LZ77 over a 32 KiB window, coded with the
// fixed Huffman codes. Small, exact integer work, so that every machine and
// the browser build make the same bytes from the same input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvn {

// `data` compressed as a zlib stream (header, one final fixed-code block,
// Adler-32), which any inflater reads back.
std::vector<uint8_t> ZlibCompress(const uint8_t* data, size_t size);

}  // namespace qvn
