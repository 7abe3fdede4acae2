/*
 * Wraps std::regex so that callers handle only strings. Each call compiles its pattern anew, and a
 * malformed pattern throws std::regex_error.
 */
#include "tests/support/text_pattern.h"

#include <regex>

namespace qvn::test {
namespace {

// Copies the groups out, since a match only points into the searched text. Unmatched groups keep
// their place as empty strings, so indexes stay equal to group numbers.
std::vector<std::string> Groups(const std::smatch& m) {
  std::vector<std::string> groups;
  for (const auto& group : m) groups.push_back(group.matched ? group.str() : std::string());
  return groups;
}

}  // namespace

bool ContainsMatch(const std::string& text, const std::string& pattern) {
  return std::regex_search(text, std::regex(pattern));
}

std::vector<std::string> FirstMatch(const std::string& text, const std::string& pattern) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(pattern))) return {};
  return Groups(m);
}

std::vector<std::vector<std::string>> AllMatches(const std::string& text, const std::string& pattern) {
  // Named because the iterator keeps a pointer to it throughout the loop.
  const std::regex expression(pattern);
  std::vector<std::vector<std::string>> matches;
  for (std::sregex_iterator it(text.begin(), text.end(), expression), end; it != end; ++it)
    matches.push_back(Groups(*it));
  return matches;
}

std::string ReplaceAll(const std::string& text, const std::string& pattern, const std::string& replacement) {
  return std::regex_replace(text, std::regex(pattern), replacement);
}

}  // namespace qvn::test
