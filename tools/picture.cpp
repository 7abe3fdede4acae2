// qvntool picture: PNG images to picture files and back, through a palette.
#include <cstdio>
#include <unordered_map>

#include "platform/platform.h"
#include "tools/commands.h"
#include "tools/file_bytes.h"
#include "tools/picture_file.h"
#include "tools/picture_tool.h"
#include "tools/png_image.h"
#include "world/texture_slots.h"

namespace qvn::tool {

namespace {

struct PictureOptions {
  std::string in, palette, out;
};

// Options and the one input may come in any order; a bare word is the input, and a second one is
// refused. inKind and outKind only fill the message, so both commands share the parser.
PictureOptions ParsePictureOptions(const Args& args, const char* inKind, const char* outKind) {
  PictureOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& into) { into = OptionValue(args, i, "a file name"); };
    if (a == "--palette") value(o.palette);
    else if (a == "-o") value(o.out);
    else if (!a.empty() && a[0] == '-') throw UsageError{"unknown option '" + a + "'"};
    else if (o.in.empty()) o.in = a;
    else throw UsageError{"one picture at a time"};
  }
  if (o.in.empty() || o.palette.empty() || o.out.empty())
    throw UsageError{std::string("needs ") + inKind + ", --palette PAL and -o " + outKind};
  return o;
}

}  // namespace

// Gives each pixel the palette entry at the smallest squared distance in RGB. dac must hold 256
// entries of three levels; they are widened first so that both sides of the comparison are on the
// image's scale.
IndexedPicture RgbToIndexed(const RgbImage& image, const uint8_t dac[768]) {
  int wide[768];
  for (int i = 0; i < 768; ++i) wide[i] = WidenDacLevel(dac[i]);
  IndexedPicture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  // Remembers the entry found for each colour, so the search of up to 256 entries runs once per
  // distinct colour, not once per pixel.
  std::unordered_map<uint32_t, uint8_t> nearest;
  for (size_t p = 0; p < picture.pixels.size(); ++p) {
    const uint8_t* c = &image.rgb[p * 3];
    // Packs the channels without overlap: 18, 52, 86 give 0x123456, so different colours never
    // share a key.
    uint32_t key = static_cast<uint32_t>(c[0]) << 16 | static_cast<uint32_t>(c[1]) << 8 | c[2];
    auto found = nearest.find(key);
    if (found == nearest.end()) {
      // The first of equally near entries wins, so exact colours map to their first entry.
      int best = 0, bestDistance = 1 << 30;
      // A distance of 0 cannot be beaten, so the search stops there. The starting value is above 3
      // * 255 * 255 = 195075, the farthest two 8-bit colours can be apart, so an entry is always
      // taken.
      for (int i = 0; i < 256 && bestDistance > 0; ++i) {
        int dr = c[0] - wide[i * 3], dg = c[1] - wide[i * 3 + 1], db = c[2] - wide[i * 3 + 2];
        int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
          bestDistance = d;
          best = i;
        }
      }
      found = nearest.emplace(key, static_cast<uint8_t>(best)).first;
    }
    picture.pixels[p] = found->second;
  }
  return picture;
}

int Picture(const Args& args) {
  if (args.empty()) throw UsageError{"picture needs 'import' or 'export'"};
  Args rest(args.begin() + 1, args.end());
  if (args[0] == "import") {
    PictureOptions o = ParsePictureOptions(rest, "IN.png", "OUT.VGA");
    // Comes before any file is read or written, since an output that is also an input would be
    // overwritten.
    RefuseSameFile(o.out, {o.in, o.palette});
    std::vector<uint8_t> dac = DecodePalette(ReadFileBytes(o.palette), o.palette);
    RgbImage image = ReadPng(o.in);
    if (image.width > MaxPictureSide || image.height > MaxPictureSide)
      throw std::runtime_error(o.in + ": " + std::to_string(image.width) + " x " +
                               std::to_string(image.height) + "; a picture file holds at most 65536 x 65536");
    // The program shows a picture as the background at 320 x 200 or as a
    // texture from its top-left 128 x 128; anything else shows black in part.
    const bool background = image.width == ScreenWidth && image.height == ScreenHeight;
    // Only a warning: the file is still written. 320 x 200 passes and so does 128 x 128, while 400
    // x 100 warns because one side is short.
    if (!background && (image.width < TextureSize || image.height < TextureSize))
      std::fprintf(stderr,
                   "qvntool: %s: warning: %d x %d is smaller than a texture (128 x 128) and is not a "
                   "background (320 x 200)\n",
                   o.in.c_str(), image.width, image.height);
    WriteFileBytes(o.out, EncodePicture(RgbToIndexed(image, dac.data())));
    return 0;
  }
  if (args[0] == "export") {
    PictureOptions o = ParsePictureOptions(rest, "IN.VGA", "OUT.png");
    RefuseSameFile(o.out, {o.in, o.palette});
    std::vector<uint8_t> dac = DecodePalette(ReadFileBytes(o.palette), o.palette);
    IndexedPicture picture = DecodePicture(ReadFileBytes(o.in), o.in);
    // The PNG takes its size from the decoded picture and its colours from the palette, as the
    // pixels hold only entry numbers.
    WritePng(o.out, IndexedToRgb(picture.pixels.data(), picture.width, picture.height, dac.data()));
    return 0;
  }
  throw UsageError{"unknown picture command '" + args[0] + "'"};
}

}  // namespace qvn::tool
