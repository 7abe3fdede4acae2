// Whole-file reads and writes for the content tools; failures throw
// std::runtime_error naming the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qvn::tool {

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& file);
std::string ReadFileText(const std::filesystem::path& file);
void WriteFileBytes(const std::filesystem::path& file, const void* data, size_t size);
inline void WriteFileBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  WriteFileBytes(file, bytes.data(), bytes.size());
}
inline void WriteFileText(const std::filesystem::path& file, const std::string& text) {
  WriteFileBytes(file, text.data(), text.size());
}

}  // namespace qvn::tool
