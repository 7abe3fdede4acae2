// The default data set: the level compiled from data/levels/default.txt
// (built into the tool) and the art of tools/art/art.h.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "tools/formats/file_bytes.h"

namespace qvn::tool {

// The default level's text, as it was when the tool was built.
std::string_view DefaultLevelText();

// Every file of the data set the program reads, in the order they are written.
std::vector<DataFile> DefaultDataSet();

// Writes the data set into `dir`, creating it; files that already hold the
// right bytes are left alone. A file that differs is replaced only with
// `force`; without it nothing is written and the differing files are returned.
// The files are moved in only once all are written: a failure leaves no new
// file (nor a directory made for them) and every old one as it was.
std::vector<std::filesystem::path> WriteDefaultDataSet(const std::filesystem::path& dir, bool force);

}  // namespace qvn::tool
