/*
 * Turns key script text into a list of key events sorted by frame, and such a list back into text.
 * Loading first makes sure that the path is a regular file, then reads it whole and hands it to
 * the parser, which cuts it into lines, words and range-checked numbers. Bad input throws
 * KeyScriptError with the source's name, so no half-read script comes back.
 */
#include "tools/formats/key_script_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/run_error.h"
#include "text/escaped.h"

namespace qvn {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits a line into its words; a '#' starts a comment that runs to the end.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size() || line[i] == '#') break;
    size_t start = i;
    while (i < line.size() && !IsBlank(line[i]) && line[i] != '#') ++i;
    words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Takes digits only, with no sign and no trailing characters. At most 19 digits are let through,
// and the largest such number still fits 64 bits. `value` may have been written even when the
// result is false.
bool ParseDecimal(std::string_view word, uint64_t limit, uint64_t& value) {
  if (word.empty() || word.size() > 19) return false;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  return ec == std::errc() && end == word.data() + word.size() && value <= limit;
}

}  // namespace

KeyScript ParseKeyScript(std::string_view text, std::string_view source) {
  KeyScript script;
  size_t lineNumber = 0;
  size_t pos = 0;
  // `<=` gives empty text, or text after a last line feed, one more empty line, which is skipped
  // below; `pos` then passes the end and stops the loop.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    ++lineNumber;
    pos = end + 1;
    std::vector<std::string_view> words = Words(line);
    if (words.empty()) continue;
    auto fail = [&](const std::string& why) {
      throw KeyScriptError(EscapedPath(source) + ":" + std::to_string(lineNumber) + ": " + why);
    };
    uint64_t frame = 0;
    if (!ParseDecimal(words[0], INT32_MAX, frame))
      fail("frame number " + Quoted(words[0]) + " is not a decimal from 0 to 2147483647");
    if (words.size() < 2) fail("frame " + Escaped(words[0]) + " names no scan code");
    for (size_t w = 1; w < words.size(); ++w) {
      uint64_t code = 0;
      if (!ParseDecimal(words[w], 255, code))
        fail("scan code " + Quoted(words[w]) + " is not a decimal from 0 to 255");
      script.events.push_back({static_cast<uint32_t>(frame), static_cast<uint8_t>(code)});
    }
  }
  // Lines may come in any order, but codes of one frame must keep theirs, hence the stable sort:
  // lines "5 30", "2 28", "5 158" give 2:28, 5:30, 5:158.
  std::stable_sort(script.events.begin(), script.events.end(),
                   [](const KeyEvent& a, const KeyEvent& b) { return a.frame < b.frame; });
  return script;
}

KeyScript LoadKeyScript(const std::filesystem::path& file) {
  auto fail = [&](const std::string& why) {
    throw KeyScriptError(EscapedPath(file.string()) + ": cannot open key script: " + why);
  };
  // A regular file only: a FIFO or a device as a script would hang the run before it starts.
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(file, ec);
  if (ec) fail(ErrorCodeText(ec));
  if (status.type() == std::filesystem::file_type::directory) fail("is a directory");
  if (!std::filesystem::is_regular_file(status)) fail("is not a regular file");
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) fail(errno ? ErrnoText(errno) : "cannot be opened");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) fail("cannot be read");
  return ParseKeyScript(text.str(), file.string());
}

std::string KeyScriptHeader() {
  return "# FRAME CODE [CODE ...]: set-1 scan codes, delivered after frame FRAME is shown\n";
}

// Events of a frame share a line only when adjacent, so {2,28}, {5,30}, {5,158} become "2 28" and
// "5 30 158". With `from` at or past the end the result is empty.
std::string FormatKeyEvents(const std::vector<KeyEvent>& events, size_t from) {
  std::ostringstream out;
  size_t i = from;
  while (i < events.size()) {
    uint32_t frame = events[i].frame;
    out << frame;
    for (; i < events.size() && events[i].frame == frame; ++i) out << ' ' << static_cast<int>(events[i].code);
    out << '\n';
  }
  return out.str();
}

std::string FormatKeyScript(const KeyScript& script) { return KeyScriptHeader() + FormatKeyEvents(script.events, 0); }

}  // namespace qvn
