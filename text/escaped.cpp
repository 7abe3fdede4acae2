#include "text/escaped.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvn {

namespace {

// One character as shown: its text and how many characters that is.
struct Shown {
  std::string text;
  size_t width;
};

// The length of the valid UTF-8 sequence at the start of `s` that is safe to
// show as it is, or 0 when its first byte has to be escaped.
size_t ShowableSequence(std::string_view s) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = byte(0);
  size_t length;
  uint32_t code;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i) & 0x3Fu);
  }
  const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  // The C1 controls, the line and paragraph separators and the direction
  // embeddings, overrides and isolates: each can move or break what follows.
  if (code <= 0x9F || code == 0x2028 || code == 0x2029 || (code >= 0x202A && code <= 0x202E) ||
      (code >= 0x2066 && code <= 0x2069))
    return 0;
  return length;
}

std::vector<Shown> Characters(std::string_view bytes) {
  static const char hex[] = "0123456789abcdef";
  std::vector<Shown> shown;
  shown.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      shown.push_back({std::string(1, bytes[i]), 1});
      ++i;
    } else if (const size_t n = byte >= 0x80 ? ShowableSequence(bytes.substr(i)) : 0) {
      shown.push_back({std::string(bytes.substr(i, n)), 1});
      i += n;
    } else {
      shown.push_back({std::string{'\\', 'x', hex[byte >> 4], hex[byte & 0xF]}, 4});
      ++i;
    }
  }
  return shown;
}

std::string Joined(const std::vector<Shown>& shown) {
  std::string text;
  for (const Shown& c : shown) text += c.text;
  return text;
}

// At most `limit` characters: both ends kept (a path its file name, a word
// its start), "..." for the middle.
std::vector<Shown> Cut(std::vector<Shown> shown, size_t limit) {
  size_t width = 0;
  for (const Shown& c : shown) width += c.width;
  if (width <= limit) return shown;
  static const Shown Ellipsis{"...", 3};
  const size_t room = limit - Ellipsis.width;
  size_t head = 0, headWidth = 0;
  while (head < shown.size() && headWidth + shown[head].width <= room / 2) headWidth += shown[head++].width;
  size_t tail = shown.size(), tailWidth = 0;
  while (tail > head && headWidth + tailWidth + shown[tail - 1].width <= room)
    tailWidth += shown[--tail].width;
  shown.erase(shown.begin() + static_cast<std::ptrdiff_t>(head), shown.begin() + static_cast<std::ptrdiff_t>(tail));
  shown.insert(shown.begin() + static_cast<std::ptrdiff_t>(head), Ellipsis);
  return shown;
}

}  // namespace

std::string Escaped(std::string_view token) { return Joined(Cut(Characters(token), ShownLimit)); }

std::string EscapedPath(std::string_view path) {
  std::vector<Shown> shown;
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('/', start);
    const size_t end = slash == std::string_view::npos ? path.size() : slash;
    for (Shown& c : Cut(Characters(path.substr(start, end - start)), ShownLimit)) shown.push_back(std::move(c));
    if (slash == std::string_view::npos) break;
    shown.push_back({"/", 1});
    start = slash + 1;
  }
  return Joined(Cut(std::move(shown), PathShownLimit));
}

std::string Quoted(std::string_view token) { return "'" + Escaped(token) + "'"; }

std::string OneLine(std::string_view line) { return Joined(Characters(line)); }

}  // namespace qvn
