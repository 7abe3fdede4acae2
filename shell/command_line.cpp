/*
 * Splits the program's command line in two: SplitCommandLine offers the arguments to
 * TakePlatformOption, which records the platform's own in PlatformOptions, and gathers the others
 * for the engine in their order. An option with a value moves the shared index onto that value, so
 * the loop's own step then passes both. Bad input stops the walk at once with an OptionError, and
 * options keeps what was taken before it. ParseFramePace also serves the settings file, under
 * another name in its message.
 */
#include "shell/command_line.h"

#include <charconv>

#include "text/escaped.h"

namespace qvn {

// from_chars skips no blanks and takes no plus sign, and the check on end refuses trailing text:
// 70 gives Rate 70, while 70x, +70, -5 and an empty text throw.
FramePace ParseFramePace(std::string_view text, std::string_view name) {
  if (text == "max") return {FramePace::Mode::Unpaced, DefaultFrameRate};
  if (text == "display") return {FramePace::Mode::Display, DefaultFrameRate};
  int rate = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rate);
  if (error != std::errc() || end != text.data() + text.size() || rate < 1 || rate > MaxFrameRate)
    throw OptionError{std::string(name) + " takes a number from 1 to " + std::to_string(MaxFrameRate) +
                      ", max or display, not " + Quoted(text)};
  return {FramePace::Mode::Rate, rate};
}

namespace {

std::filesystem::path Directory(const std::string& option, const std::string& dir) {
  // With an error_code a failed lookup returns false instead of throwing, so it too is reported as
  // an OptionError.
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec))
    throw OptionError{option + " " + Escaped(dir) + ": no such directory"};
  return dir;
}

}  // namespace

bool TakePlatformOption(const std::vector<std::string>& args, size_t& i, PlatformOptions& options) {
  // Stays bound to the option itself when value() moves i on, so the messages and comparisons
  // below still see the option.
  const std::string& a = args[i];
  auto value = [&](const char* noun) -> const std::string& {
    if (i + 1 >= args.size()) throw OptionError{a + " needs " + noun};
    return args[++i];
  };
  const bool request = a == "--help" || a == "-h" || a == "--version";
  const bool setting = a == "--fps" || a == "--data" || a == "--screenshots" || a == "--config" ||
                       a == "--fullscreen";
  if (!request && !setting) return false;
  // Asking twice for help is still asking; a setting given twice is a slip.
  if (setting && !options.given.insert(a).second) throw OptionError{a + " is given twice"};
  if (a == "--fps") options.pace = ParseFramePace(value("a rate"));
  else if (a == "--data") options.dataDirectory = Directory(a, value("a directory"));
  else if (a == "--screenshots") options.screenshotDirectory = Directory(a, value("a directory"));
  else if (a == "--config") options.configFile = value("a settings file");
  else if (a == "--fullscreen") options.fullscreen = true;
  else if (a == "--version") options.version = true;
  else options.help = true;
  return true;
}

std::vector<std::string> SplitCommandLine(const std::vector<std::string>& args,
                                          PlatformOptions& options) {
  std::vector<std::string> engine;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Tested first, since TakePlatformOption would refuse it and the check for unknown options
    // would then throw. The arguments --fps 70 -nofloor -- --x leave -nofloor and --x for the
    // engine.
    if (a == "--") {
      engine.insert(engine.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    }
    if (TakePlatformOption(args, i, options)) continue;
    if (a.rfind("--", 0) == 0) throw OptionError{"unknown option " + Quoted(a)};
    engine.push_back(a);
  }
  return engine;
}

std::string PlatformOptionsHelp() {
  return "  --fps N             present N frames a second, 1 to " + std::to_string(MaxFrameRate) +
         " (" + std::to_string(DefaultFrameRate) +
         "); the world moves\n"
         "                      by a fixed step a frame, so this is also the pace of play\n"
         "  --fps max           present as fast as frames are drawn\n"
         "  --fps display       present in step with the display's refresh\n"
         "  --fullscreen        start in fullscreen at the desktop's resolution\n"
         "  --data DIR          play the data set in DIR\n"
         "  --screenshots DIR   save F12's pictures in DIR (the current directory)\n"
         "  --config FILE       read the settings from FILE instead of the usual file\n"
         "  -h, --help          show this help\n"
         "  --version           show the version\n";
}

}  // namespace qvn
