// The subcommands of qvntool. Each takes its own arguments (after the
// subcommand's name) and returns the exit code.
#pragma once

#include <charconv>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "text/escaped.h"

namespace qvn::tool {

using Args = std::vector<std::string>;

int Play(const Args& args);
int Map(const Args& args);
int MapRender(const Args& args);  // "map render", in map_render.cpp
int Assets(const Args& args);
int Picture(const Args& args);
int Render(const Args& args);
int Explain(const Args& args);
int Bench(const Args& args);
int Check(const Args& args);
int Soak(const Args& args);
int Icon(const Args& args);
int Share(const Args& args);    // in share.cpp, with Unshare
int Unshare(const Args& args);

// Thrown for a command line that cannot be carried out; printed as "qvntool: ..." with exit 2.
struct UsageError {
  std::string message;
};

// The options a command has met so far: each may be given once.
class OptionsSeen {
 public:
  void Note(const std::string& option) {
    if (!seen_.insert(option).second) throw UsageError{option + " is given twice"};
  }

 private:
  std::set<std::string> seen_;
};

// A file of the data set a command reads is missing: printed as
// "qvntool: REPORT" (the report without its error number) with the line of
// where the data set was looked for and how to make one, exit 1.
struct MissingDataError {
  std::string report;
  std::filesystem::path dataDirectory;
};

// The word after option args[i], which moves i onto it; a UsageError
// "OPTION needs NOUN" when the command line ends first.
inline const std::string& OptionValue(const Args& args, size_t& i, const char* noun = "a value") {
  if (i + 1 >= args.size()) throw UsageError{args[i] + " needs " + noun};
  return args[++i];
}

// `text` as a whole number from `low` to `high`; a UsageError naming `what`
// otherwise (no sign, spaces or anything after the digits).
template <class Number>
Number ParseNumber(const std::string& text, Number low, Number high, const std::string& what) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || p != end || text.empty() || value < low || value > high)
    throw UsageError{what + " must be a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not " + Quoted(text)};
  return value;
}

}  // namespace qvn::tool
