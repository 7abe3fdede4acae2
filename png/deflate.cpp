/*
 * Turns a byte buffer into a zlib stream in one pass. At each position the compressor follows a
 * chain of earlier positions with the same three-byte hash and writes the longest match it finds
 * as a length and distance, or the byte itself when no match reaches three. A bit writer packs the
 * codes into the output vector, and an Adler-32 of the uncompressed input closes the stream.
 * Header, symbols, end of block, flush and checksum have to come in that order.
 */
#include "png/deflate.h"

#include <algorithm>
#include <array>

namespace qvn {

namespace {

constexpr size_t WindowSize = 32768;
constexpr size_t MinMatch = 3, MaxMatch = 258;
// How far back along a hash chain a match is looked for: enough for the long
// runs and repeated texture rows of a frame, and a bounded cost a byte.
constexpr int ChainLimit = 64;
constexpr int HashBits = 15;
// Marks an empty slot. Positions are kept in 32 bits, so the input has to be shorter than 4 GiB.
constexpr uint32_t NoPosition = UINT32_MAX;

constexpr std::array<uint16_t, 29> LengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,
                                                 15, 17, 19, 23, 27, 31, 35, 43, 51,  59,
                                                 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> LengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> DistanceBase = {1,    2,    3,    4,    5,    7,     9,     13,
                                                   17,   25,   33,   49,   65,   97,    129,   193,
                                                   257,  385,  513,  769,  1025, 1537,  2049,  3073,
                                                   4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> DistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                   6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Bits go out least significant first, as deflate packs them.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  // Fewer than 8 bits stay buffered between calls. `value` must have nothing set above `count`,
  // since it is ORed in unmasked.
  void Bits(uint32_t value, int count) {
    buffer_ |= static_cast<uint64_t>(value) << used_;
    used_ += count;
    while (used_ >= 8) {
      out_.push_back(static_cast<uint8_t>(buffer_));
      buffer_ >>= 8;
      used_ -= 8;
    }
  }
  // A Huffman code is defined most significant bit first.
  void Code(uint32_t code, int length) {
    uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
    Bits(reversed, length);
  }
  // Pads the last byte with zero bits, so that the checksum after it starts on a byte boundary.
  void Flush() {
    if (used_ > 0) out_.push_back(static_cast<uint8_t>(buffer_));
    buffer_ = 0;
    used_ = 0;
  }

 private:
  std::vector<uint8_t>& out_;
  uint64_t buffer_ = 0;
  int used_ = 0;
};

// The fixed literal/length code of a symbol 0..287.
void PutSymbol(BitWriter& w, unsigned symbol) {
  if (symbol < 144) w.Code(0x30 + symbol, 8);
  else if (symbol < 256) w.Code(0x190 + symbol - 144, 9);
  else if (symbol < 280) w.Code(symbol - 256, 7);
  else w.Code(0xC0 + symbol - 280, 8);
}

// Both searches run down from the largest base, so length 258 gets symbol 285 with no extra bits,
// while 257 gets 284 with 30 in five. Distance 10 becomes code 6 (base 9) with 1 in two extra
// bits.
void PutMatch(BitWriter& w, size_t length, size_t distance) {
  size_t l = LengthBase.size() - 1;
  while (LengthBase[l] > length) --l;
  PutSymbol(w, static_cast<unsigned>(257 + l));
  w.Bits(static_cast<uint32_t>(length - LengthBase[l]), LengthExtra[l]);
  size_t d = DistanceBase.size() - 1;
  while (DistanceBase[d] > distance) --d;
  w.Code(static_cast<uint32_t>(d), 5);
  w.Bits(static_cast<uint32_t>(distance - DistanceBase[d]), DistanceExtra[d]);
}

// Needs three readable bytes at `p`. Collisions cost only time, as candidates are compared byte by
// byte.
uint32_t Hash(const uint8_t* p) {
  const uint32_t v = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  return (v * 2654435761u) >> (32 - HashBits);
}

uint32_t Adler32(const uint8_t* data, size_t size) {
  constexpr uint32_t Mod = 65521;
  uint32_t a = 1, b = 0;
  for (size_t i = 0; i < size; ++i) {
    a = (a + data[i]) % Mod;
    b = (b + a) % Mod;
  }
  return b << 16 | a;
}

}  // namespace

std::vector<uint8_t> ZlibCompress(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out = {0x78, 0x01};  // deflate, 32 KiB window; no preset dictionary
  BitWriter w(out);
  w.Bits(1, 1);  // the final block
  w.Bits(1, 2);  // with the fixed codes

  std::vector<uint32_t> head(size_t{1} << HashBits, NoPosition);
  // Slot p % WindowSize links position p to the one before it with the same hash; newer positions
  // overwrite those a window back.
  std::vector<uint32_t> previous(WindowSize, NoPosition);
  auto insert = [&](size_t at) {
    if (at + MinMatch > size) return;
    const uint32_t h = Hash(data + at);
    previous[at % WindowSize] = head[h];
    head[h] = static_cast<uint32_t>(at);
  };

  size_t at = 0;
  while (at < size) {
    size_t bestLength = 0, bestDistance = 0;
    if (at + MinMatch <= size) {
      const size_t limit = std::min(MaxMatch, size - at);
      uint32_t candidate = head[Hash(data + at)];
      for (int step = 0; step < ChainLimit && candidate != NoPosition; ++step) {
        const size_t distance = at - candidate;
        if (distance == 0 || distance > WindowSize) break;
        // A match may run on into the bytes it is producing: ten equal bytes become one literal
        // and a match of length 9 at distance 1.
        size_t length = 0;
        while (length < limit && data[candidate + length] == data[at + length]) ++length;
        // Among equal lengths the nearest stays, which never needs more distance bits.
        if (length > bestLength) {
          bestLength = length;
          bestDistance = distance;
          if (length == limit) break;
        }
        const uint32_t next = previous[candidate % WindowSize];
        // The chain only ever runs back in time; a slot reused for a later
        // position ends it.
        if (next == NoPosition || next >= candidate) break;
        candidate = next;
      }
    }
    if (bestLength >= MinMatch) {
      PutMatch(w, bestLength, bestDistance);
      // Positions inside the match are entered too, so that later matches can start there.
      for (size_t i = 0; i < bestLength; ++i) insert(at + i);
      at += bestLength;
    } else {
      PutSymbol(w, data[at]);
      insert(at);
      ++at;
    }
  }
  PutSymbol(w, 256);  // end of block
  w.Flush();
  const uint32_t adler = Adler32(data, size);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(adler >> shift));
  return out;
}

}  // namespace qvn
