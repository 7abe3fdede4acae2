// `qvntool picture import` on arbitrary PNG files, all the way to the picture
// file: it refuses a file with a line naming it and leaves no output at all,
// or writes a picture of the image's size whose every pixel is the palette
// entry nearest to the image's colour there, the lowest of equally near ones.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/platform.h"
#include "tools/art/art.h"
#include "tools/commands/commands.h"
#include "tools/formats/file_bytes.h"
#include "tools/formats/picture_file.h"
#include "tools/pictures/png_image.h"

using namespace qvn;
using namespace qvn::tool;

namespace {

const std::vector<uint8_t>& Palette() {
  static const std::vector<uint8_t> dac = art::MakePalette();
  return dac;
}

// The nearest entry by brute force, as a check on the import's cached search.
int Nearest(const uint8_t* rgb) {
  int best = -1, bestDistance = 0;
  for (int i = 0; i < 256; ++i) {
    int distance = 0;
    for (int c = 0; c < 3; ++c) {
      const int d = rgb[c] - WidenDacLevel(Palette()[static_cast<size_t>(i) * 3 + c]);
      distance += d * d;
    }
    if (best < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

bool OnlyTheInputs(const std::filesystem::path& dir) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "in.png" && name != "p.pal") return false;
    ++files;
  }
  return files == 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto dir = fuzz::ScratchDir() / "import";
  static const bool made = [&dir] {
    std::filesystem::create_directories(dir);
    fuzz::WriteFile(dir / "p.pal", Palette().data(), Palette().size());
    return true;
  }();
  (void)made;
  const std::string in = (dir / "in.png").string(), pal = (dir / "p.pal").string(), out = (dir / "out.vga").string();
  std::filesystem::remove(out);
  fuzz::WriteFile(in, data, size);

  int status = -1;
  try {
    fuzz::QuietStderr quiet;  // the size warning is not the point here
    status = Picture({"import", in, "--palette", pal, "-o", out});
  } catch (const std::runtime_error& e) {
    fuzz::Check(std::string(e.what()).starts_with(in + ": "), "a refusal names the PNG");
    fuzz::Check(std::string(e.what()).find('\n') == std::string::npos, "a refusal is one line");
    fuzz::Check(OnlyTheInputs(dir), "a refused import leaves no file behind");
    return 0;
  }
  fuzz::Check(status == 0, "an import that does not throw succeeds");
  fuzz::CountAccepted();
  const RgbImage image = DecodePng(ReadFileBytes(in), in);
  const IndexedPicture picture = DecodePicture(ReadFileBytes(out), out);
  fuzz::Check(picture.width == image.width && picture.height == image.height, "the picture has the image's size");
  fuzz::Check(ReadFileBytes(out).size() == 4 + picture.pixels.size(), "the picture file holds nothing more");
  // Every pixel of a small image, an even spread of a large one's.
  const size_t pixels = picture.pixels.size(), step = pixels <= 4096 ? 1 : pixels / 4096;
  for (size_t p = 0; p < pixels; p += step)
    fuzz::Check(picture.pixels[p] == Nearest(&image.rgb[p * 3]), "each pixel is the nearest palette entry");
  return 0;
}
