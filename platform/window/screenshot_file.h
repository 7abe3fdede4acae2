// A screenshot written into its directory under a name no earlier one has:
// an existing file is never replaced, the next free "-2", "-3", ... is taken.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qvn {

struct SavedScreenshot {
  std::filesystem::path path;  // where it went, made absolute; empty when it failed
  std::string error;           // why it failed: "DIR: reason"
};

SavedScreenshot WriteScreenshot(const std::filesystem::path& dir, uint32_t frame,
                                const std::vector<uint8_t>& png);

}  // namespace qvn
