/*
 * Locates the running executable through /proc/self/exe and derives the shared data directory from
 * it.
 */
#include "shell/install_location.h"

namespace qvn {

std::filesystem::path ExecutableDirectory() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

std::filesystem::path SharedDataDirectory(const std::filesystem::path& executableDir,
                                          std::string_view name) {
  if (executableDir.empty()) return {};
  // Purely textual, without touching the disk: /opt/q/bin gives /opt/q/share/NAME.
  return (executableDir / ".." / "share" / name).lexically_normal();
}

}  // namespace qvn
