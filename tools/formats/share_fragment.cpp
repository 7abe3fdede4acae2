/*
 * Turns a level, with an optional key script, into the text of a link and back. Writing runs
 * SharePayload, then FragmentOf on the compressed result; reading runs CompressedOf, then
 * ReadSharePayload on the decompressed bytes. Both directions go through CheckCells and CheckKeys,
 * so what is refused on reading is also refused on writing. Faults found here are thrown as
 * ShareError.
 */
#include "tools/formats/share_fragment.h"

#include "text/escaped.h"
#include "tools/formats/key_script_file.h"

namespace qvn::tool {

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The inverse of Alphabet: the two must change together. Capitals give 0 to 25, small letters 26
// to 51 and digits 52 to 61. The '=' of padded base64 gives -1 and so is refused.
int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

// The first cell, in the order of a level text's grid, that holds a code
// the program refuses.
void CheckCells(const uint8_t* level, const std::string& what) {
  // Callers check the size first, since nothing here bounds the read. The cells follow the texture
  // names column by column: with a GridSize of 100, cell (2, 1) is at index 100, while (1, 2) is
  // at index 1.
  const uint8_t* cells = level + sizeof(LevelMapRecord::TextureNames);
  for (int y = 1; y <= GridSize; ++y)
    for (int x = 1; x <= GridSize; ++x)
      if (const uint8_t code = cells[(x - 1) * GridSize + (y - 1)]; code > MaxCellCode)
        throw ShareError(what + ": cell (" + std::to_string(x) + ", " + std::to_string(y) + ") holds code " +
                         std::to_string(code) + "; cell codes go from 0 to 8");
}

void CheckKeys(std::string_view keys, const std::string& what) {
  // An empty script would add no bytes to the payload, and ReadSharePayload would then take the
  // run for a level alone.
  if (keys.empty()) throw ShareError(what + " is empty");
  if (keys.size() > MaxSharedKeyScript)
    throw ShareError(what + " is " + std::to_string(keys.size()) + " bytes; a link carries at most " +
                     std::to_string(MaxSharedKeyScript));
  try {
    // Parsed just to see whether it throws; the result is dropped, and the text itself is what
    // travels.
    ParseKeyScript(keys, what);
  } catch (const KeyScriptError& e) {
    throw ShareError(e.what());
  }
}

}  // namespace

std::vector<uint8_t> SharePayload(const SharedLevel& shared) {
  if (shared.level.size() != static_cast<size_t>(LevelFileSize))
    throw ShareError("the level is " + std::to_string(shared.level.size()) + " bytes; a level file has " +
                     std::to_string(LevelFileSize));
  CheckCells(shared.level.data(), "the level");
  std::vector<uint8_t> payload = shared.level;
  if (shared.keys) {
    CheckKeys(*shared.keys, "the key script");
    payload.insert(payload.end(), shared.keys->begin(), shared.keys->end());
  }
  return payload;
}

SharedLevel ReadSharePayload(const std::vector<uint8_t>& payload) {
  if (payload.size() < static_cast<size_t>(LevelFileSize))
    throw ShareError("the link's level is cut short: " + std::to_string(payload.size()) + " bytes of " +
                     std::to_string(LevelFileSize));
  if (payload.size() > MaxSharePayload)
    throw ShareError("the link unpacks to more than " + std::to_string(MaxSharePayload) + " bytes");
  CheckCells(payload.data(), "the link's level");
  SharedLevel shared;
  shared.level.assign(payload.begin(), payload.begin() + LevelFileSize);
  // No length field separates the two parts: the level has a fixed size, so whatever follows it is
  // the key script. A payload of exactly LevelFileSize bytes leaves `keys` unset.
  if (payload.size() > static_cast<size_t>(LevelFileSize)) {
    shared.keys.emplace(payload.begin() + LevelFileSize, payload.end());
    CheckKeys(*shared.keys, "the link's key script");
  }
  return shared;
}

std::string FragmentOf(const std::vector<uint8_t>& compressed) {
  std::vector<uint8_t> bytes;
  bytes.reserve(compressed.size() + 1);
  bytes.push_back(ShareVersion);
  bytes.insert(bytes.end(), compressed.begin(), compressed.end());
  std::string text;
  // The exact length, 4/3 of the bytes rounded up: 4 bytes give (16 + 2) / 3 = 6 characters.
  text.reserve((bytes.size() * 4 + 2) / 3);
  size_t i = 0;
  // Each three bytes form a 24-bit number, cut from the top into four sextets.
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t n = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) text += Alphabet[(n >> shift) & 63];
  }
  // One byte left makes two characters and two bytes make three, with the unused low bits zero, as
  // CompressedOf demands. A lone byte 1 gives sextets 0 and 16, "AQ".
  if (const size_t left = bytes.size() - i; left > 0) {
    const uint32_t n = bytes[i] << 16 | (left == 2 ? bytes[i + 1] << 8 : 0);
    text += Alphabet[(n >> 18) & 63];
    text += Alphabet[(n >> 12) & 63];
    if (left == 2) text += Alphabet[(n >> 6) & 63];
  }
  // The same bound CompressedOf applies, so a link too long to be read is never handed out.
  if (text.size() > MaxFragmentChars)
    throw ShareError("the link would be " + std::to_string(text.size()) + " characters long; at most " +
                     std::to_string(MaxFragmentChars) + " are read back");
  return text;
}

std::vector<uint8_t> CompressedOf(std::string_view text) {
  if (const size_t hash = text.find('#'); hash != std::string_view::npos) text.remove_prefix(hash + 1);
  if (text.empty()) throw ShareError("the link holds no level: its fragment, after the '#', is empty");
  if (text.size() > MaxFragmentChars)
    throw ShareError("the link's fragment is " + std::to_string(text.size()) + " characters long; at most " +
                     std::to_string(MaxFragmentChars) + " are read");
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() * 3 / 4);
  // `bits` holds the `count` low bits not yet written out. "AQ" first leaves six zero bits, then
  // 12 bits of value 16: the top eight go out as byte 1, and four zero bits remain.
  uint32_t bits = 0;
  int count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const int sextet = SextetOf(text[i]);
    if (sextet < 0)
      throw ShareError("the link's fragment has " + Quoted(text.substr(i, 1)) + " at character " +
                       std::to_string(i + 1) + ", which base64url does not use");
    bits = bits << 6 | static_cast<uint32_t>(sextet);
    if ((count += 6) >= 8) {
      count -= 8;
      bytes.push_back(static_cast<uint8_t>(bits >> count));
      // Clearing the bits already written keeps `bits` small and makes the check after the loop
      // see leftovers alone.
      bits &= (1u << count) - 1;
    }
  }
  // Six bits left over cannot be a byte; bits set after the last byte are not
  // what an encoder writes.
  if (count == 6 || bits != 0) throw ShareError("the link's fragment is cut short or damaged at its end");
  // There is a first byte here: the text is not empty, and a single character would have left six
  // bits over and been refused above.
  if (bytes[0] != ShareVersion)
    throw ShareError("the link is of version " + std::to_string(bytes[0]) + "; only version " +
                     std::to_string(ShareVersion) + " is known here");
  bytes.erase(bytes.begin());
  return bytes;
}

}  // namespace qvn::tool
