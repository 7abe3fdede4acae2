#include "tools/pictures/texture_colours.h"

#include <stdexcept>
#include <vector>

#include "platform/quiet.h"
#include "platform/run_error.h"
#include "text/escaped.h"
#include "world/framebuffer.h"
#include "world/pictures.h"

namespace qvn::tool {

Rgb MeanTextureColour(const uint8_t* texels, const std::array<DacColor, 256>& dac) {
  uint32_t red = 0, green = 0, blue = 0;
  for (int i = 0; i < TextureBytes; ++i) {
    const Rgb c = DacRgb(dac[texels[i]]);
    red += c.r;
    green += c.g;
    blue += c.b;
  }
  auto mean = [](uint32_t sum) { return static_cast<uint8_t>((sum + TextureBytes / 2) / TextureBytes); };
  return Rgb{mean(red), mean(green), mean(blue)};
}

SlotColours LoadSlotColours(const std::filesystem::path& dir, const LevelMapRecord& level,
                            std::array<Rgb, 256>* shades) {
  QuietPlatform platform;
  platform.SetDataDirectory(dir);
  InstallPlatform(&platform);

  try {
    LoadPalette("qvntut8.pal");
  } catch (const ProgramError& e) {
    const std::string& reason = platform.FileFailureReason();
    throw std::runtime_error(EscapedPath((dir / "qvntut8.pal").string()) + ": " +
                             (reason.empty() ? ErrorText(e.code) : reason));
  }
  SetDacColor(255, 0, 0, 0);
  if (shades)
    for (int i = 0; i < 256; ++i) (*shades)[i] = DacRgb(platform.Dac(static_cast<uint8_t>(i)));

  SlotColours colours;
  // A texture is the top left of its picture as loaded into a cleared page.
  std::vector<uint8_t> page(PageSize);
  for (int slot = 1; slot <= TextureSlotCount; ++slot) {
    SlotColour& entry = colours[slot];
    entry.file = SlotFileName(level, slot);
    if (entry.file.empty()) {
      entry.problem = "the level names no picture";
      entry.colour = FallbackColour;
      continue;
    }
    std::fill(page.begin(), page.end(), 0);
    try {
      LoadPicture(entry.file, page.data(), 0, 0);
    } catch (const ProgramError& e) {
      entry.problem = platform.FileFailureReason().empty() ? ErrorText(e.code) : platform.FileFailureReason();
      entry.colour = FallbackColour;
      continue;
    }
    entry.texels.resize(TextureBytes);
    for (int ty = 0; ty < TextureSize; ++ty)
      for (int tx = 0; tx < TextureSize; ++tx)
        entry.texels[ty * TextureSize + tx] = page[ty * PageWidth + tx];
    entry.colour = MeanTextureColour(entry.texels.data(), platform.DacTable());
  }
  return colours;
}

}  // namespace qvn::tool
