// Where an installed program finds what was installed with it.
#pragma once

#include <filesystem>
#include <string_view>

namespace qvn {

// The directory of the running executable, links resolved; empty when unknown.
std::filesystem::path ExecutableDirectory();

// PREFIX/share/NAME for an executable in PREFIX/bin: found from the
// executable's own directory, so the installation can be moved as a whole.
std::filesystem::path SharedDataDirectory(const std::filesystem::path& executableDir,
                                          std::string_view name);

}  // namespace qvn
