// File systems mounted for this process and its children only, so that a test
// can make a full disk or a read-only directory without touching the machine.
// Each returns false when the process may not mount (no CAP_SYS_ADMIN, or no
// mount namespaces), for the test to skip that case.
#pragma once

#include <cstddef>
#include <filesystem>

namespace qvn::test {

// An empty tmpfs of `bytes` (rounded up to whole pages) on `dir`.
bool MountTmpfs(const std::filesystem::path& dir, size_t bytes);
// Makes the file system mounted on `dir` read-only, contents kept.
bool RemountReadOnly(const std::filesystem::path& dir);
void Unmount(const std::filesystem::path& dir);

}  // namespace qvn::test
