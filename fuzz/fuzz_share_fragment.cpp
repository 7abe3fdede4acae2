// Links from anyone: any text is a fragment or refused in words about the
// link, and a fragment read back writes the same text; any bytes are a
// zlib stream of a level and a run, or refused, and never unpack past the
// bound; a payload read back packs to the same bytes.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "tools/formats/share_fragment.h"
#include "tools/formats/zlib_stream.h"

using namespace qvn;
using namespace qvn::tool;

namespace {

bool AboutTheLink(const char* message) { return std::string_view(message).starts_with("the link"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const std::vector<uint8_t> compressed = CompressedOf(text);
    const size_t hash = text.find('#');
    const std::string_view fragment = hash == std::string_view::npos ? text : text.substr(hash + 1);
    fuzz::Check(FragmentOf(compressed) == fragment, "a fragment read back writes the same text");
  } catch (const ShareError& e) {
    fuzz::Check(AboutTheLink(e.what()), "a refused fragment is spoken of as the link's");
  }

  std::vector<uint8_t> payload;
  try {
    payload = ZlibDecompress(std::vector<uint8_t>(data, data + size), MaxSharePayload);
  } catch (const std::runtime_error&) {
    return 0;
  }
  fuzz::Check(payload.size() <= MaxSharePayload, "nothing unpacks past the bound");
  try {
    const SharedLevel shared = ReadSharePayload(payload);
    fuzz::CountAccepted();
    fuzz::Check(shared.level.size() == static_cast<size_t>(LevelFileSize), "a level is a level file's bytes");
    fuzz::Check(SharePayload(shared) == payload, "a payload read back packs to the same bytes");
  } catch (const ShareError& e) {
    fuzz::Check(AboutTheLink(e.what()), "a refused payload is spoken of as the link's");
  }
  return 0;
}
