// zlib streams (RFC 1950): deflate with a two-byte header and an Adler-32
// trailer, the "deflate" format of the browser's CompressionStream and
// DecompressionStream, so that what one side packs the other unpacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvn::tool {

// At the best compression.
std::vector<uint8_t> ZlibCompress(const std::vector<uint8_t>& bytes);

// The bytes of one whole stream. Throws std::runtime_error in words that
// follow a name ("is cut short", "unpacks to more than N bytes") for a stream
// that is damaged, ends early, has bytes after its end, or would unpack to
// more than `limit` bytes: it stops there, however much more the stream holds.
std::vector<uint8_t> ZlibDecompress(const std::vector<uint8_t>& stream, size_t limit);

}  // namespace qvn::tool
