// How both programs (qvntut8 and qvntool play) present themselves on the
// command line: help, version, which data set they play and what to do when
// it is missing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qvn {

std::string_view ProgramVersion();

// The help of qvntut8: synopsis, options, settings, keys, data set.
std::string ProgramHelp();
// The keys of play, indented by two spaces.
std::string KeysHelp();
// Where the settings file is, for the help's heading of the settings.
std::string SettingsFileHelp();

// The data set to play or to draw: `named` (--data DIR, or the settings
// file's) when there is one; else the current directory's when it holds the
// level file; else the one installed beside the executable
// (PREFIX/share/qvntut8 for PREFIX/bin) when that holds it; else the current
// directory, where the missing file is then reported.
std::filesystem::path ChooseDataDirectory(const std::optional<std::filesystem::path>& named,
                                          const std::filesystem::path& executableDir);

// The line that follows the report of a missing data file: where the data set
// was looked for and how to make one.
std::string MissingDataHint(const std::filesystem::path& dataDir);

}  // namespace qvn
