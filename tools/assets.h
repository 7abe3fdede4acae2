// The default data set: the level compiled from data/levels/default.txt
// (built into the tool) and the art of tools/art.h.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qvn::tool {

// The default level's text, as it was when the tool was built.
std::string_view DefaultLevelText();

// The names of the files WriteDefaultDataSet writes, in the order it writes them.
std::vector<std::string> DefaultDataSetFiles();

// Writes the whole data set the program reads into `dir`, creating it.
void WriteDefaultDataSet(const std::filesystem::path& dir);

}  // namespace qvn::tool
