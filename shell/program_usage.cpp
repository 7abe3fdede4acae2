/*
 * Builds the help texts and picks the data directory. ProgramHelp puts its own text around the
 * option, settings and key lists, which come from separate functions so that each can be used
 * alone. ChooseDataDirectory and MissingDataHint belong together: the first may return a directory
 * without the level file, and the second then tells the user where that directory is.
 */
#include "shell/program_usage.h"

#include "platform/platform.h"
#include "shell/command_line.h"
#include "shell/config_file.h"
#include "shell/install_location.h"
#include "text/escaped.h"

namespace qvn {

namespace {

// This one file stands for the whole data set: a directory counts as holding it when FindDataFile
// finds this name there.
constexpr std::string_view LevelFile = "qvntut8.map";
constexpr std::string_view InstalledName = "qvntut8";

}  // namespace

std::string_view ProgramVersion() { return QVN_VERSION; }

std::string KeysHelp() {
  return "  Up / Down      walk forward / backward\n"
         "  Left / Right   turn\n"
         "  Space          open the door straight ahead, less than 74 units away (a cell\n"
         "                 is 64): from the cell next to it\n"
         "  I              toggle the icy floor\n"
         "  Esc            end play and show the statistics\n"
         "  Alt+Enter      switch between window and fullscreen\n"
         "  Tab            show or hide a map of this frame's rays from above\n"
         "  F3             show or hide a line with the pose, the frame rate and the pace\n"
         "  F12, Print     save the frame as qvntut8-FRAME.png in the screenshot directory\n"
         "  gamepad        d-pad or left stick: the arrows; A (Cross): Space;\n"
         "                 Y (Triangle): I; Start or Back: Esc\n";
}

std::string ProgramHelp() {
  return "usage: qvntut8 [OPTIONS] [-nofloor]\n"
         "\n"
         "A first-person maze in a window; the introduction and the statistics are\n"
         "in the terminal, where a key starts and ends the program (Ctrl+C quits).\n"
         "\n"
         "  -nofloor            flat floor and ceiling colours instead of textures\n" +
         PlatformOptionsHelp() +
         "\n"
         "settings, one 'SETTING = VALUE' a line in " + SettingsFileHelp() + ":\n" +
         ConfigHelp() +
         "\n"
         "keys:\n" +
         KeysHelp() +
         "\n"
         "The data set is read from the current directory, or else from the one\n"
         "installed with the program (../share/qvntut8 from its directory).\n";
}

std::string SettingsFileHelp() {
  // ProgramHelp sets this text between "in " and a colon, so it starts in mid-sentence and ends
  // without a newline.
  return "$XDG_CONFIG_HOME/qvntut8/qvntut8.conf\n"
         "(~/.config/qvntut8/qvntut8.conf without it) or the --config FILE; the command\n"
         "line wins";
}

std::filesystem::path ChooseDataDirectory(const std::optional<std::filesystem::path>& named,
                                          const std::filesystem::path& executableDir) {
  // A named directory is taken unchecked. If it lacks the level file, the failure is reported for
  // that directory instead of another data set being played unnoticed.
  if (named) return *named;
  const std::filesystem::path here = ".";
  if (!FindDataFile(here, LevelFile).empty()) return here;
  const std::filesystem::path installed = SharedDataDirectory(executableDir, InstalledName);
  // SharedDataDirectory may give an empty path, which is ruled out before the search.
  if (!installed.empty() && !FindDataFile(installed, LevelFile).empty()) return installed;
  return here;
}

std::string MissingDataHint(const std::filesystem::path& dataDir) {
  // With an error code, absolute reports failure through ec instead of throwing, and the hint then
  // shows the path as it was given.
  std::error_code ec;
  std::filesystem::path where = std::filesystem::absolute(dataDir, ec);
  if (ec) where = dataDir;
  where = where.lexically_normal();
  if (where.filename().empty()) where = where.parent_path();  // "/a/b/" from "/a/b/."
  return "The data set is read from " + OneLine(where.string()) +
         "; make one with 'make run' in the source tree, or with 'qvntool assets DIR' and "
         "play it with --data DIR.";
}

}  // namespace qvn
