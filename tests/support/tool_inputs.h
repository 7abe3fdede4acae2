// Input files for the content tools' tests: in `dir`, l.txt (the closed level
// as text), l.map (the same level compiled) and p.pal (the default palette).
#pragma once

#include <filesystem>

namespace qvn::test {

void WriteToolInputs(const std::filesystem::path& dir);

}  // namespace qvn::test
