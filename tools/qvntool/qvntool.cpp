// qvntool: everything around the program that the program itself does not do.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <new>
#include <string>

#include "platform/run_error.h"
#include "platform/standard_output.h"
#include "shell/program_usage.h"
#include "text/escaped.h"
#include "tools/commands/commands.h"
#include "tools/commands/window_factory.h"

#ifdef QVN_HAVE_WINDOW
#include "platform/window.h"
#endif

namespace {

struct Command {
  int (*run)(const qvn::tool::Args&);
  const char* usage;
  std::string (*details)() = nullptr;  // more for the command's --help
};

std::string PlayDetails() {
  return "\noptions of the window and the data set, as qvntut8 takes them:\n" +
         qvn::PlatformOptionsHelp() + "\nkeys:\n" + qvn::KeysHelp();
}

// Whether `option` is among a command's arguments, before any "--".
bool Asks(const qvn::tool::Args& args, const char* option) {
  for (const std::string& a : args) {
    if (a == "--") return false;
    if (a == option) return true;
  }
  return false;
}

const std::map<std::string, Command>& Commands() {
  static const std::map<std::string, Command> commands = {
      {"play",
       {qvn::tool::Play,
        "play [--headless] [--demo KEYS] [--record KEYS] [--dump DIR] [--trace FILE] "
        "[--fps N|max|display] [--data DIR] [-- PROGRAM-ARGS]\n"
        "      run the program on the data set of the current directory (or DIR)",
        PlayDetails}},
      {"map",
       {qvn::tool::Map,
        "map compile TEXT -o MAP | map show MAP [-o TEXT] | map render MAP -o FILE.png [--data DIR]\n"
        "      turn a level text into a level file, a level file back into text, or draw it from above"}},
      {"assets",
       {qvn::tool::Assets,
        "assets [--force] DIR\n"
        "      write the default data set (level, palette, textures, background) into DIR"}},
      {"picture",
       {qvn::tool::Picture,
        "picture import IN.png --palette PAL -o OUT.VGA | "
        "picture export IN.VGA --palette PAL -o OUT.png\n"
        "      convert between PNG images and picture files"}},
      {"check",
       {qvn::tool::Check,
        "check [DIR]\n"
        "      check the data set in DIR (the current directory) as the program will read it"}},
      {"soak",
       {qvn::tool::Soak,
        "soak [--seed N] [--frames N] [--data DIR]\n"
        "      play N frames (1000000) headless under a random key storm, checking the world after every pass"}},
      {"bench",
       {qvn::tool::Bench,
        "bench [--frames N] [--at X,Y,ANGLE | --sweep] [--nofloor] [--ice] [--no-window] "
        "[--pace [--fps N]]\n"
        "      time the drawing of N frames (1000) from a pose (the start), part by part, and\n"
        "      their presentation in a window; --sweep: from nine poses, a wall to the longest\n"
        "      view; --pace: how evenly a paced window presents"}},
      {"explain",
       {qvn::tool::Explain,
        "explain --at X,Y,ANGLE [--nofloor] [--ice] | --trace KEYS --frame N [--nofloor]\n"
        "        [--columns A-B] -o FILE.png\n"
        "      a picture of how one frame is made: its rays from above and the frame, column by column"}},
      {"icon",
       {qvn::tool::Icon,
        "icon --size N -o FILE.png\n"
        "      the program's icon, N pixels square: the view from the start, with the current directory's data files"}},
      {"render", {qvn::tool::Render, "render --at X,Y,ANGLE [--nofloor] [--ice] -o FILE.raw|FILE.png\n      one frame from a pose, with the current directory's data files"}},
  };
  return commands;
}

// "Runtime error 2: qvntut8.map: file not found" -> "qvntut8.map: file not found".
std::string WithoutRunErrorNumber(const std::string& report) {
  const std::string prefix = "Runtime error ";
  size_t colon = report.find(": ");
  if (report.rfind(prefix, 0) != 0 || colon == std::string::npos) return report;
  return report.substr(colon + 2);
}

void PrintUsage(std::FILE* out) {
  std::fputs("usage: qvntool COMMAND [ARGS]\n\ncommands:\n", out);
  for (const auto& [name, command] : Commands()) std::fprintf(out, "  %s\n", command.usage);
}

// Runs the command named by argv[1]; every failure is one line,
// "qvntool: FILE: what is wrong", whatever bytes its names hold.
int RunCommand(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "help")) {
    PrintUsage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  const qvn::tool::Args args(argv + 2, argv + argc);
  if (!std::strcmp(argv[1], "--version") || Asks(args, "--version")) {
    std::printf("qvntool %s\n", std::string(qvn::ProgramVersion()).c_str());
    return 0;
  }
  auto it = Commands().find(argv[1]);
  if (it == Commands().end()) {
    std::fprintf(stderr, "qvntool: unknown command %s; usage: qvntool COMMAND [ARGS], commands in qvntool --help\n",
                 qvn::Quoted(argv[1]).c_str());
    return 2;
  }
  if (Asks(args, "--help")) {
    std::printf("usage: qvntool %s\n", it->second.usage);
    if (it->second.details) std::fputs(it->second.details().c_str(), stdout);
    return 0;
  }
  auto fail = [](const std::string& line) { std::fprintf(stderr, "qvntool: %s\n", qvn::OneLine(line).c_str()); };
  try {
    return it->second.run(args);
  } catch (const qvn::tool::UsageError& e) {
    const std::string usage = it->second.usage;
    fail(std::string(argv[1]) + ": " + e.message + "; usage: qvntool " + usage.substr(0, usage.find('\n')));
    return 2;
  } catch (const qvn::ProgramError& e) {
    // The engine's loaders word their errors for the program's own report.
    fail(WithoutRunErrorNumber(e.what()));
    return 1;
  } catch (const std::filesystem::filesystem_error& e) {
    fail(qvn::EscapedPath(e.path1().string()) + ": " + qvn::ErrorCodeText(e.code()));
    return 1;
  } catch (const std::bad_alloc&) {
    fail(std::string(argv[1]) + ": out of memory");
    return 1;
  } catch (const std::exception& e) {
    fail(e.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  qvn::WatchStandardOutput();
#ifdef QVN_HAVE_WINDOW
  qvn::tool::MakeWindow = &qvn::MakeWindowPlatform;
#endif
  const int code = RunCommand(argc, argv);
  // What a command printed has to have got out, as with any command-line tool.
  const std::string failure = qvn::StandardOutputFailure();
  if (failure.empty()) return code;
  std::fprintf(stderr, "qvntool: standard output: %s\n", failure.c_str());
  return code != 0 ? code : 1;
}
