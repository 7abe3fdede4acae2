/*
 * Wraps zlib for whole buffers held in memory. Each function makes a single pass into a buffer
 * sized beforehand: compression by zlib's own bound, decompression by the caller's limit. Running
 * out of memory becomes std::bad_alloc, and other failures a std::runtime_error whose text lacks a
 * subject, for the caller to put a name before.
 */
#include "tools/formats/zlib_stream.h"

#include <zlib.h>

#include <new>
#include <stdexcept>
#include <string>

namespace qvn::tool {

std::vector<uint8_t> ZlibCompress(const std::vector<uint8_t>& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<uint8_t> out(size);
  // `size` goes in as the room in `out` and comes back as the length written, hence the resize
  // below.
  const int result = compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION);
  if (result == Z_MEM_ERROR) throw std::bad_alloc();
  if (result != Z_OK) throw std::runtime_error("cannot be compressed (zlib error " + std::to_string(result) + ")");
  out.resize(size);
  return out;
}

std::vector<uint8_t> ZlibDecompress(const std::vector<uint8_t>& stream, size_t limit) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw std::bad_alloc();
  // One byte of room beyond the limit tells a stream that fits from one that does not.
  std::vector<uint8_t> out(limit + 1);
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // With Z_FINISH one call does all the work: it ends at the end of the stream, at a fault, or
  // when input or room runs out.
  const int result = inflate(&z, Z_FINISH);
  const size_t made = out.size() - z.avail_out, unread = z.avail_in;
  const std::string detail = z.msg ? z.msg : "";
  // Released before the throws below, which would otherwise leak zlib's state.
  inflateEnd(&z);
  // Tested before the result, because a stream of exactly limit + 1 bytes also ends with
  // Z_STREAM_END. With a limit of 10 the buffer holds 11 bytes: 10 made is accepted, 11 is not.
  if (made > limit) throw std::runtime_error("unpacks to more than " + std::to_string(limit) + " bytes");
  if (result == Z_STREAM_END) {
    if (unread > 0) throw std::runtime_error("has " + std::to_string(unread) + " bytes after the end of its compressed data");
    out.resize(made);
    return out;
  }
  if (result == Z_MEM_ERROR) throw std::bad_alloc();
  // A stream that wants a preset dictionary comes without a zlib message, so an empty detail
  // selects that wording.
  if (result == Z_DATA_ERROR || result == Z_NEED_DICT)
    throw std::runtime_error("is damaged: its compressed data " + (detail.empty() ? std::string("needs a preset dictionary") : "has an " + detail));
  // Room was left in `out`, so it was the input that ran out.
  throw std::runtime_error("is cut short: its compressed data ends early");
}

}  // namespace qvn::tool
