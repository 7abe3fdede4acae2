// The data set of the commands that read one (play, render, explain, bench,
// soak, check, map render, icon): --data DIR, else found as the program
// finds its own, in the current directory and then where it was installed.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/platform.h"
#include "platform/run_error.h"
#include "tools/commands/commands.h"

namespace qvn::tool {

// When args[i] is --data, takes its directory (which must exist) into
// `named` and returns true; false for any other argument.
bool TakeDataOption(const Args& args, size_t& i, std::optional<std::filesystem::path>& named);

// The directory to read: `named`, else the current directory when it holds
// a level file, else the installed data set when there is one, else the
// current directory.
std::filesystem::path ToolDataDirectory(const std::optional<std::filesystem::path>& named);

// Runs `body`, which reads the data set in `dir`; a file of it that is
// missing becomes a MissingDataError. One that is there but cannot be read
// stops with its own reason, which no hint about making a data set helps.
template <class Body>
auto OnDataSet(const std::filesystem::path& dir, Body body) -> decltype(body()) {
  try {
    return body();
  } catch (const ProgramError& e) {
    if (e.code != ErrorFileNotFound || !Sys().FileFailureReason().empty()) throw;
    throw MissingDataError{e.what(), dir};
  }
}

}  // namespace qvn::tool
