#include "shell/command_line.h"

#include <charconv>

#include "text/escaped.h"

namespace qvn {

FramePace ParseFramePace(std::string_view text) {
  if (text == "max") return {FramePace::Mode::Unpaced, DefaultFrameRate};
  if (text == "display") return {FramePace::Mode::Display, DefaultFrameRate};
  int rate = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rate);
  if (error != std::errc() || end != text.data() + text.size() || rate < 1 || rate > MaxFrameRate)
    throw OptionError{"--fps takes a number from 1 to " + std::to_string(MaxFrameRate) +
                      ", max or display, not " + Quoted(text)};
  return {FramePace::Mode::Rate, rate};
}

bool TakePlatformOption(const std::vector<std::string>& args, size_t& i, PlatformOptions& options) {
  const std::string& a = args[i];
  auto value = [&](const char* noun) -> const std::string& {
    if (i + 1 >= args.size()) throw OptionError{a + " needs " + noun};
    return args[++i];
  };
  if (a == "--fps") {
    options.pace = ParseFramePace(value("a rate"));
  } else if (a == "--data") {
    const std::string& dir = value("a directory");
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec))
      throw OptionError{"--data " + Escaped(dir) + ": no such directory"};
    options.dataDirectory = dir;
  } else if (a == "--help") {
    options.help = true;
  } else if (a == "--version") {
    options.version = true;
  } else {
    return false;
  }
  return true;
}

std::vector<std::string> SplitCommandLine(const std::vector<std::string>& args,
                                          PlatformOptions& options) {
  std::vector<std::string> engine;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      engine.insert(engine.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    }
    if (a.rfind("--", 0) != 0) engine.push_back(a);
    else if (!TakePlatformOption(args, i, options))
      throw OptionError{"unknown option " + Quoted(a)};
  }
  return engine;
}

std::string PlatformOptionsHelp() {
  return "  --fps N        present N frames a second, 1 to " + std::to_string(MaxFrameRate) +
         " (" + std::to_string(DefaultFrameRate) +
         "); the world moves\n"
         "                 by a fixed step a frame, so this is also the pace of play\n"
         "  --fps max      present as fast as frames are drawn\n"
         "  --fps display  present in step with the display's refresh\n"
         "  --data DIR     play the data set in DIR\n"
         "  --help         show this help\n"
         "  --version      show the version\n";
}

}  // namespace qvn
