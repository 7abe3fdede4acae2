#include "text/escaped.h"

namespace qvn {

std::string Escaped(std::string_view argument) {
  static const char hex[] = "0123456789abcdef";
  std::string shown;
  for (const char c : argument) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      shown += "\\x";
      shown += hex[byte >> 4];
      shown += hex[byte & 0xF];
    }
  }
  return shown;
}

std::string Quoted(std::string_view argument) { return "'" + Escaped(argument) + "'"; }

}  // namespace qvn
