// qvntool: everything around the program that the program itself does not do.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <new>
#include <string>

#include "platform/run_error.h"
#include "shell/config_file.h"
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
  std::string (*details)();  // every option, for the command's --help
};

const char* const DataOptionHelp =
    "  --data DIR            the data set in DIR; without it the current directory's,\n"
    "                        or else the one installed with the program\n";

const char* const ViewOptionsHelp =
    "  --at X,Y,ANGLE        the pose: world units 0 to 6399 (64 a cell) and an angle\n"
    "                        0 to 1302 (1302 a turn); the start is 416,352,976\n"
    "  --nofloor             the flat floor and ceiling colours of -nofloor\n"
    "  --ice                 the icy floor's texture\n";

std::string PlayDetails() {
  return "\n"
         "  --headless            no window: keys come only from --demo, the run takes no\n"
         "                        time of its own and ends after the script's last frame\n"
         "  --demo KEYS           play the key script KEYS in: each frame's scan codes\n"
         "  --record KEYS         write every key the program received as a key script\n"
         "                        to KEYS when play ends\n"
         "  --dump DIR            write every presented frame as DIR/NNNNNN.raw and the\n"
         "                        colour registers as DIR/palette.dac\n"
         "  --trace FILE          write the world's state after every pass to FILE, a line\n"
         "                        a frame\n"
         "  --start X,Y,ANGLE     start there for a play-test, instead of the level's cell\n"
         "                        (7, 6) facing up; the level file keeps its start\n"
         "  -- PROGRAM-ARGS       what follows goes to the program (-nofloor)\n"
         "\noptions of the window and the data set, as qvntut8 takes them:\n" +
         qvn::PlatformOptionsHelp() + "\nsettings, one 'SETTING = VALUE' a line in " + qvn::SettingsFileHelp() +
         ":\n" + qvn::ConfigHelp() + "\nkeys:\n" + qvn::KeysHelp();
}

std::string MapDetails() {
  return "\n"
         "  compile TEXT -o MAP   compile the level text TEXT into the level file MAP\n"
         "  show MAP [-o TEXT]    print the level file MAP as level text, or write it to TEXT\n"
         "  render MAP -o FILE.png\n"
         "                        draw MAP from above, each cell in its texture's mean colour\n" +
         std::string(DataOptionHelp) + "                        (render only: the colours)\n";
}

std::string ShareDetails() {
  return "\n"
         "  MAP                   the level file to share\n"
         "  --keys KEYS           a run to share with it, as a key script\n";
}

std::string UnshareDetails() {
  return "\n"
         "  FRAGMENT|LINK|-       the text after a link's '#', the whole link, or - to read\n"
         "                        it from standard input\n"
         "  -o DIR                where to write qvntut8.map (and run.keys); made if missing\n"
         "  --force               replace files there that differ\n";
}

std::string AssetsDetails() {
  return "\n"
         "  DIR                   where to write the data set; made if missing\n"
         "  --force               overwrite files that differ from the default data set\n";
}

std::string PictureDetails() {
  return "\n"
         "  import IN.png         a PNG of up to 4096 x 4096 to a picture file, each pixel\n"
         "                        the nearest colour of the palette\n"
         "  export IN.VGA         a picture file to a PNG through the palette\n"
         "  --palette PAL         the palette file (768 bytes, qvntut8.pal)\n"
         "  -o OUT                the file to write\n";
}

std::string CheckDetails() {
  return "\n" + std::string(DataOptionHelp) +
         "  DIR                   the same as --data DIR\n";
}

std::string SoakDetails() {
  return "\n"
         "  --seed N              the seed of the key storm (1)\n"
         "  --frames N            frames to play, 1 to 100000000 (1000000)\n" +
         std::string(DataOptionHelp);
}

std::string BenchDetails() {
  return "\n"
         "  --frames N            frames to time, 1 to 10000000 (1000; 350 with --pace)\n" +
         std::string(ViewOptionsHelp) +
         "  --sweep               time nine poses from a wall to the longest view instead\n"
         "  --against DIR         run the fill limit and the textbook caster of DIR (qvn_limit,\n"
         "                        qvn_textbook) at the same poses, and report the frame's ratios\n"
         "  --rounds N            rounds of drawing and yardsticks in turn, 1 to 1000 (7)\n"
         "  --no-window           time the drawing only, no presentation in a window\n"
         "  --pace                present in a paced window and report how evenly\n"
         "  --fps N|max|display   the pace for --pace (70)\n" +
         std::string(DataOptionHelp);
}

std::string ExplainDetails() {
  return "\n" + std::string(ViewOptionsHelp) +
         "  --trace KEYS          play the key script KEYS headless ...\n"
         "  --frame N             ... and explain its frame N\n"
         "  --columns A-B         mark only the view columns A to B (0 to 217), or one: A\n"
         "  -o FILE.png           the picture to write\n"
         "  --json                write the frame's records as JSON instead (-o FILE.json, or\n"
         "                        standard output without -o)\n" +
         std::string(DataOptionHelp);
}

std::string IconDetails() {
  return "\n"
         "  --size N              the icon's side, 16 to 512 pixels\n"
         "  -o FILE.png           the icon to write\n" +
         std::string(DataOptionHelp);
}

std::string RenderDetails() {
  return "\n" + std::string(ViewOptionsHelp) +
         "  -o FILE.raw|FILE.png  the frame to write: the 64000 bytes of the page, or the\n"
         "                        PNG that F12 saves of that frame in the window\n" +
         std::string(DataOptionHelp);
}

// Whether `option` (or `alias`) is among a command's arguments, before any "--".
bool Asks(const qvn::tool::Args& args, const char* option, const char* alias = nullptr) {
  for (const std::string& a : args) {
    if (a == "--") return false;
    if (a == option || (alias && a == alias)) return true;
  }
  return false;
}

const std::map<std::string, Command>& Commands() {
  static const std::map<std::string, Command> commands = {
      {"play",
       {qvn::tool::Play,
        "play [--headless] [--demo KEYS] [--record KEYS] [--dump DIR] [--trace FILE] "
        "[--start X,Y,ANGLE] [--fps N|max|display] [--fullscreen] [--data DIR] [--screenshots DIR] [--config FILE] "
        "[-- PROGRAM-ARGS]\n"
        "      run the program in a window or headless, on the data set found as qvntut8 finds it;\n"
        "      --start: a play-test's start, instead of the level's cell (7, 6) facing up",
        PlayDetails}},
      {"map",
       {qvn::tool::Map,
        "map compile TEXT -o MAP | map show MAP [-o TEXT] | map render MAP -o FILE.png [--data DIR]\n"
        "      turn a level text into a level file, a level file back into text, or draw it from above",
        MapDetails}},
      {"assets",
       {qvn::tool::Assets,
        "assets [--force] DIR\n"
        "      write the default data set (level, palette, textures, background) into DIR",
        AssetsDetails}},
      {"picture",
       {qvn::tool::Picture,
        "picture import IN.png --palette PAL -o OUT.VGA | "
        "picture export IN.VGA --palette PAL -o OUT.png\n"
        "      convert between PNG images and picture files",
        PictureDetails}},
      {"check",
       {qvn::tool::Check,
        "check [--data DIR | DIR]\n"
        "      check a data set as the program will read it",
        CheckDetails}},
      {"soak",
       {qvn::tool::Soak,
        "soak [--seed N] [--frames N] [--data DIR]\n"
        "      play N frames (1000000) headless under a random key storm, checking the world after every pass",
        SoakDetails}},
      {"bench",
       {qvn::tool::Bench,
        "bench [--frames N] [--at X,Y,ANGLE | --sweep] [--against DIR [--rounds N]] [--nofloor] [--ice] [--no-window] "
        "[--pace [--fps N]] [--data DIR]\n"
        "      time the drawing of N frames (1000) from a pose (the start), part by part, and\n"
        "      their presentation in a window; --sweep: from nine poses, a wall to the longest\n"
        "      view; --against DIR: beside the fill limit and the textbook caster of DIR\n"
        "      (qvn_limit, qvn_textbook), N rounds (7) in turn; --pace: how evenly a paced window\n"
        "      presents",
        BenchDetails}},
      {"explain",
       {qvn::tool::Explain,
        "explain --at X,Y,ANGLE [--nofloor] [--ice] | --trace KEYS --frame N [--nofloor]\n"
        "        [--columns A-B] [--data DIR] -o FILE.png | --json [-o FILE.json]\n"
        "      a picture of how one frame is made: its rays from above and the frame, column by column;\n"
        "      --json: its records as JSON (on standard output without -o)",
        ExplainDetails}},
      {"icon",
       {qvn::tool::Icon,
        "icon --size N [--data DIR] -o FILE.png\n"
        "      the program's icon, N pixels square: the view from the start of the level",
        IconDetails}},
      {"render",
       {qvn::tool::Render,
        "render --at X,Y,ANGLE [--nofloor] [--ice] [--data DIR] -o FILE.raw|FILE.png\n"
        "      one frame from a pose",
        RenderDetails}},
      {"share",
       {qvn::tool::Share,
        "share MAP [--keys KEYS]\n"
        "      print the fragment of a link that carries the level (and the run of the key script)\n"
        "      to the browser's player and editor: the text after the link's '#'",
        ShareDetails}},
      {"unshare",
       {qvn::tool::Unshare,
        "unshare FRAGMENT|LINK|- -o DIR [--force]\n"
        "      write the level of a shared link into DIR/qvntut8.map, and its run into DIR/run.keys;\n"
        "      - reads the link from standard input; a differing file is replaced only with --force",
        UnshareDetails}},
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
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") ||
      !std::strcmp(argv[1], "help")) {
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
  if (Asks(args, "--help", "-h")) {
    std::printf("usage: qvntool %s\n", it->second.usage);
    std::fputs(it->second.details().c_str(), stdout);
    return 0;
  }
  auto fail = [](const std::string& line) { std::fprintf(stderr, "qvntool: %s\n", qvn::OneLine(line).c_str()); };
  try {
    return it->second.run(args);
  } catch (const qvn::tool::UsageError& e) {
    const std::string usage = it->second.usage;
    fail(std::string(argv[1]) + ": " + e.message + "; usage: qvntool " + usage.substr(0, usage.find('\n')));
    return 2;
  } catch (const qvn::ConfigError& e) {
    fail(e.message);
    return 2;
  } catch (const qvn::tool::MissingDataError& e) {
    fail(WithoutRunErrorNumber(e.report));
    std::fprintf(stderr, "%s\n", qvn::OneLine(qvn::MissingDataHint(e.dataDirectory)).c_str());
    return 1;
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
