// A level, and a run through it, shared by a link: the fragment of a web
// address (what follows its '#'), as the browser's pages and `qvntool share`
// write it and the pages and `qvntool unshare` read it.
//
//   fragment = base64url (RFC 4648, section 5, without '=' padding) of
//              a version byte, 1, then a zlib stream (RFC 1950, the "deflate"
//              of the browser's CompressionStream) of the payload
//   payload  = the 11792 bytes of the level file, then, for a run, the text
//              of its key script, as the file holds it
//
// A fragment comes from anyone: its length, what it unpacks to and the key
// script's length are bounded, and the level and key script must be ones
// the program plays. The compression itself is not here, because the pages
// use the browser's and the tool uses zlib: the tool composes
// FragmentOf(compress(SharePayload(...))) and
// ReadSharePayload(decompress(CompressedOf(...), MaxSharePayload)).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "world/level.h"

namespace qvn::tool {

inline constexpr uint8_t ShareVersion = 1;
inline constexpr size_t MaxSharedKeyScript = 256 * 1024;
inline constexpr size_t MaxSharePayload = LevelFileSize + MaxSharedKeyScript;
// Room for the largest payload that compresses not at all, and then some.
inline constexpr size_t MaxFragmentChars = 512 * 1024;

// What is wrong with a fragment or with what it would carry, in words that
// follow "the link" or a file's name: "holds version 2; ..." and the like.
struct ShareError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct SharedLevel {
  std::vector<uint8_t> level;       // LevelFileSize bytes, as the level file holds them
  std::optional<std::string> keys;  // the key script's text, for a run
};

// The payload of `shared`; throws ShareError when the level is not one the
// program plays or the key script is empty, too long or not a key script.
std::vector<uint8_t> SharePayload(const SharedLevel& shared);
// The level and key script a payload carries, checked as SharePayload checks them.
SharedLevel ReadSharePayload(const std::vector<uint8_t>& payload);

// The fragment of a compressed payload, without the '#'.
std::string FragmentOf(const std::vector<uint8_t>& compressed);
// The compressed payload of a fragment. `text` may be the fragment alone,
// with its '#', or a whole link, whose fragment is what follows its first '#'.
std::vector<uint8_t> CompressedOf(std::string_view text);

}  // namespace qvn::tool
