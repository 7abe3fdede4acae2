#include "tests/support/private_mount.h"

#include <sched.h>
#include <sys/mount.h>

#include <string>

namespace qvn::test {

namespace {

// Once per process: a mount namespace of its own, whose mounts reach no one else.
bool PrivateNamespace() {
  static const bool ready = unshare(CLONE_NEWNS) == 0 &&
                            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return ready;
}

}  // namespace

bool MountTmpfs(const std::filesystem::path& dir, size_t bytes) {
  if (!PrivateNamespace()) return false;
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  return mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

bool RemountReadOnly(const std::filesystem::path& dir) {
  return mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

void Unmount(const std::filesystem::path& dir) { umount2(dir.c_str(), MNT_DETACH); }

}  // namespace qvn::test
