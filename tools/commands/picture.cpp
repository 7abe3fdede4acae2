// qvntool picture: PNG images to picture files and back, through a palette.
#include <cstdio>

#include "platform/platform.h"
#include "tools/commands/commands.h"
#include "tools/formats/file_bytes.h"
#include "tools/formats/picture_file.h"
#include "tools/pictures/png_image.h"
#include "tools/pictures/rgb_to_indexed.h"
#include "world/texture_slots.h"

namespace qvn::tool {

namespace {

struct PictureOptions {
  std::string in, palette, out;
};

// Shared by import and export, which take the same three names; `inKind` and `outKind` only word
// the message when one is missing. The input may stand before, between or after the options.
PictureOptions ParsePictureOptions(const Args& args, const char* inKind, const char* outKind) {
  PictureOptions o;
  OptionsSeen seen;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--palette" || a == "-o") seen.Note(a);
    // OptionValue moves `i` onto the file name, so the loop does not take that word for the input
    // picture. `a` still refers to the option itself.
    auto value = [&](std::string& into) { into = OptionValue(args, i, "a file name"); };
    if (a == "--palette") value(o.palette);
    else if (a == "-o") value(o.out);
    else if (!a.empty() && a[0] == '-') throw UsageError{"unknown option " + Quoted(a)};
    else if (o.in.empty()) o.in = a;
    else throw UsageError{"one picture at a time"};
  }
  if (o.in.empty() || o.palette.empty() || o.out.empty())
    throw UsageError{std::string("needs ") + inKind + ", --palette PAL and -o " + outKind};
  return o;
}

}  // namespace

int Picture(const Args& args) {
  if (args.empty()) throw UsageError{"picture needs 'import' or 'export'"};
  Args rest(args.begin() + 1, args.end());
  if (args[0] == "import") {
    PictureOptions o = ParsePictureOptions(rest, "IN.png", "OUT.VGA");
    // The palette is an input as well, so the output may not replace it either.
    RefuseSameFile(o.out, {o.in, o.palette});
    std::vector<uint8_t> dac = DecodePalette(ReadFileBytes(o.palette), o.palette);
    RgbImage image = ReadPng(o.in);
    // A side of exactly the limit passes; only a larger one is refused, before any conversion or
    // writing.
    if (image.width > MaxPictureSide || image.height > MaxPictureSide)
      throw std::runtime_error(EscapedPath(o.in) + ": " + std::to_string(image.width) + " x " +
                               std::to_string(image.height) + "; a picture file holds at most 65536 x 65536");
    // The program shows a picture as the background at 320 x 200 or as a
    // texture from its top-left 128 x 128; anything else shows black in part.
    const bool background = image.width == ScreenWidth && image.height == ScreenHeight;
    // One short side is enough: 320 x 100 gets the warning, while 128 x 128 and 320 x 200 do not.
    // The picture file is written either way.
    if (!background && (image.width < TextureSize || image.height < TextureSize))
      std::fprintf(stderr,
                   "qvntool: %s: warning: %d x %d is smaller than a texture (128 x 128) and is not a "
                   "background (320 x 200)\n",
                   EscapedPath(o.in).c_str(), image.width, image.height);
    // The pixels are matched to the palette given here, so the same picture goes with another
    // palette only at the cost of other colours.
    WriteFileBytes(o.out, EncodePicture(RgbToIndexed(image, dac.data())));
    return 0;
  }
  if (args[0] == "export") {
    PictureOptions o = ParsePictureOptions(rest, "IN.VGA", "OUT.png");
    RefuseSameFile(o.out, {o.in, o.palette});
    std::vector<uint8_t> dac = DecodePalette(ReadFileBytes(o.palette), o.palette);
    IndexedPicture picture = DecodePicture(ReadFileBytes(o.in), o.in);
    // The colours come from --palette, not from the picture file, so an export looks like the
    // imported image only with the palette used for the import.
    WritePng(o.out, IndexedToRgb(picture.pixels.data(), picture.width, picture.height, dac.data()));
    return 0;
  }
  throw UsageError{"unknown picture command " + Quoted(args[0])};
}

}  // namespace qvn::tool
