// Regular expressions over the programs' output, for the tests. std::regex
// costs seconds of compiling in every file that instantiates it; behind these
// few functions it is compiled once, in text_pattern.cpp.
#pragma once

#include <string>
#include <vector>

namespace qvn::test {

// Whether `pattern` (ECMAScript syntax) matches somewhere in `text`.
bool ContainsMatch(const std::string& text, const std::string& pattern);

// The first match of `pattern` in `text`: the whole match, then each group
// (empty where a group took no part); no elements when nothing matches.
std::vector<std::string> FirstMatch(const std::string& text, const std::string& pattern);

// Every match of `pattern` in `text`, left to right, each as FirstMatch gives it.
std::vector<std::vector<std::string>> AllMatches(const std::string& text, const std::string& pattern);

// `text` with every match of `pattern` replaced by `replacement` ($1 for a group).
std::string ReplaceAll(const std::string& text, const std::string& pattern, const std::string& replacement);

}  // namespace qvn::test
