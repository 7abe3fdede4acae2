// The settings file of qvntut8 and qvntool play: `setting = value` lines, a
// '#' at the start of a line or after a space beginning a comment.
//
//   fps = 35                   the pace, as --fps takes it
//   fullscreen = yes           yes or no (also true/false, on/off, 1/0)
//   data = ~/mydata            the data set, as --data takes it
//   screenshots = ~/Pictures   where F12 writes its pictures
//   key.up = KeyW              keyboard keys that also give a game key
//   pad.space = a b            gamepad controls that give it, instead of the defaults
//
// A relative directory is taken from the file's own directory, "~/" from the
// home directory. Settings on the command line win over the file's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/frame_schedule.h"
#include "platform/input_bindings.h"

namespace qvn {

struct ConfigSettings {
  std::optional<FramePace> pace;
  std::optional<bool> fullscreen;
  std::optional<std::filesystem::path> dataDirectory, screenshotDirectory;
  InputBindings bindings = InputBindings::Defaults();
};

// A settings file that cannot be used: one line, "FILE:LINE: what is wrong"
// (or "FILE: what is wrong" for the file as a whole).
struct ConfigError {
  std::string message;
};

// What a program takes from the file: everything, or (in the browser, which
// paces and saves for itself) only the keys and gamepad controls, the other
// settings' values left unread.
enum class ConfigScope { Everything, Bindings };

// `file` names the text in messages and anchors its relative directories.
ConfigSettings ParseConfig(std::string_view text, const std::filesystem::path& file,
                           ConfigScope scope = ConfigScope::Everything);

// $XDG_CONFIG_HOME/qvntut8/qvntut8.conf, or ~/.config/qvntut8/qvntut8.conf
// without it; empty when neither variable is set.
std::filesystem::path DefaultConfigFile();

// The settings of `named`, which must be there; without one, those of the
// default file when it exists, and none when it does not.
ConfigSettings LoadConfig(const std::optional<std::filesystem::path>& named,
                          ConfigScope scope = ConfigScope::Everything);

// The settings, one a line, indented by two spaces, for --help.
std::string ConfigHelp();

}  // namespace qvn
