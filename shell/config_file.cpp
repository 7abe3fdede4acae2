/*
 * Finds, reads and parses the settings file into a ConfigSettings that starts from the default
 * bindings. LoadConfig chooses the path, ReadConfigFile brings in the whole text within a size
 * limit, and ParseConfig hands it line by line to a Parser, which gathers the settings and
 * remembers where names, keys and controls were first used. The first mistake throws a
 * ConfigError, so a caller gets either a complete result or none.
 */
#include "shell/config_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <array>
#include <map>
#include <vector>

#include "shell/command_line.h"
#include "text/escaped.h"

namespace qvn {

namespace {

namespace fs = std::filesystem;

// A settings file larger than this is no settings file.
constexpr size_t MaxConfigBytes = 1 << 20;

// A text of blanks alone gives an empty view. Past that test a non-blank exists, so
// find_last_not_of cannot fail and the length is at least 1.
std::string_view Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The line without its comment: '#' at its start or after a blank.
std::string_view WithoutComment(std::string_view line) {
  // The blank before '#' lets a value contain one: "data = a#b" stays whole, while "data = a #b"
  // is cut after the blank, which Trim then removes.
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
  return line;
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  for (size_t at = 0; at < s.size();) {
    const size_t start = s.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    // The last word has no blank after it, so find_first_of gives npos; min turns that into the
    // end of the text.
    const size_t end = std::min(s.find_first_of(" \t", start), s.size());
    words.push_back(s.substr(start, end - start));
    at = end;
  }
  return words;
}

std::string GameKeyList() {
  std::string list;
  for (int k = 0; k < GameKeyCount; ++k) list += (k ? ", " : "") + std::string(GameKeyName(static_cast<GameKey>(k)));
  return list;
}

std::string PadControlList() {
  std::string list;
  for (int c = 0; c < PadControlCount; ++c)
    list += (c ? " " : "") + std::string(PadControlName(static_cast<PadControl>(c)));
  return list;
}

// Reads one text: Line is called for its lines in order and settings() gives the result. The
// tables of line numbers last from call to call, so a repeat can be traced to its first use.
class Parser {
 public:
  Parser(const fs::path& file, ConfigScope scope) : file_(file), scope_(scope) {}

  void Line(std::string_view line, int number) {
    number_ = number;
    // Trim removes only spaces and tabs, so a carriage return left here would become part of the
    // value, and a blank line would not count as empty.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // a file from another system
    line = Trim(WithoutComment(line));
    if (line.empty()) return;
    // The first '=' divides the line, so a value may contain more of them.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) Fail("expected 'SETTING = VALUE', not " + Quoted(line));
    const std::string_view name = Trim(line.substr(0, equals)), value = Trim(line.substr(equals + 1));
    if (name.empty()) Fail("no setting before '='");
    // emplace leaves an existing entry alone, so a repeat finds the line of the first. This comes
    // before the scope test, so repeated names fail in either scope.
    const auto [first, fresh] = setOn_.emplace(std::string(name), number);
    if (!fresh) Fail(Quoted(name) + " is set twice (first on line " + std::to_string(first->second) + ")");
    const bool bindingsOnly = scope_ == ConfigScope::Bindings;
    // Returns before the value is looked at, so a directory that does not exist here is no error
    // when only the bindings are wanted.
    if ((name == "fps" || name == "fullscreen" || name == "data" || name == "screenshots") && bindingsOnly) return;
    if (name == "fps") Pace(value);
    else if (name == "fullscreen") Fullscreen(value);
    else if (name == "data") settings_.dataDirectory = Directory(name, value);
    else if (name == "screenshots") settings_.screenshotDirectory = Directory(name, value);
    else if (name.rfind("key.", 0) == 0) Keys(Key(name), value);
    else if (name.rfind("pad.", 0) == 0) Pad(Key(name), value);
    else
      Fail("unknown setting " + Quoted(name) + "; the settings are fps, fullscreen, data, screenshots, " +
           "key.KEY and pad.KEY (KEY: " + GameKeyList() + ")");
  }

  const ConfigSettings& settings() const { return settings_; }

 private:
  // Being noreturn, it lets callers go on as if their check had passed, as Key does when it
  // dereferences its result.
  [[noreturn]] void Fail(const std::string& what) const {
    throw ConfigError{Escaped(file_.string()) + ":" + std::to_string(number_) + ": " + what};
  }

  void Pace(std::string_view value) {
    try {
      // Passing "fps" makes the message name the setting instead of the option; the catch then
      // puts the file and line in front.
      settings_.pace = ParseFramePace(value, "fps");
    } catch (const OptionError& e) {
      Fail(e.message);
    }
  }

  void Fullscreen(std::string_view value) {
    if (value == "yes" || value == "true" || value == "on" || value == "1") settings_.fullscreen = true;
    else if (value == "no" || value == "false" || value == "off" || value == "0") settings_.fullscreen = false;
    else Fail("fullscreen is yes or no, not " + Quoted(value));
  }

  fs::path Directory(std::string_view name, std::string_view value) {
    if (value.empty()) Fail(std::string(name) + " needs a directory");
    fs::path dir;
    if (value == "~" || value.rfind("~/", 0) == 0) {
      const char* home = std::getenv("HOME");
      if (!home || !*home) Fail(std::string(name) + " " + Quoted(value) + ": HOME is not set");
      // Drops "~/" or a lone "~": with HOME=/home/me, "~/mydata" gives /home/me/mydata, and "~"
      // gives the home directory itself.
      dir = fs::path(home) / std::string(value.substr(value.size() > 1 ? 2 : 1));
    } else {
      dir = fs::path(std::string(value));
      // For a file named without a directory parent_path() is empty, and the value stays relative
      // to the current directory.
      if (dir.is_relative()) dir = file_.parent_path() / dir;
    }
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) Fail(std::string(name) + " " + Escaped(dir.string()) + ": no such directory");
    return dir;
  }

  GameKey Key(std::string_view name) const {
    // Line has already matched "key." or "pad.", both four characters long, so substr(4) stays in
    // range and "key.up" looks up "up".
    const std::optional<GameKey> key = GameKeyNamed(name.substr(4));
    if (!key) Fail("unknown game key in " + Quoted(name) + "; the game keys are " + GameKeyList());
    return *key;
  }

  // Adds to the bindings: keys that already give this game key keep doing so, and an empty value
  // changes nothing.
  void Keys(GameKey key, std::string_view value) {
    InputBindings& b = settings_.bindings;
    for (std::string_view word : Words(value)) {
      // Usage 0 counts as unknown. The range test must precede the indexing below, and keyLine_
      // must be no shorter than keyActsAs, because the same usage indexes both.
      const KeyUsage usage = UsageOfKeyCode(word);
      if (usage == 0 || usage >= b.keyActsAs.size())
        Fail("unknown key " + Quoted(word) + "; keys have the names browsers give them, such as KeyW, "
             "ArrowUp, Space, Digit1, Numpad8, ShiftLeft");
      if (const std::string_view use = ReservedKeyUse(usage); !use.empty())
        Fail(std::string(word) + " is kept for " + std::string(use) + " and cannot be bound");
      // A key may appear once in the whole file, even for the same game key; "KeyW KeyW" on one
      // line fails too.
      if (const int earlier = keyLine_[usage])
        Fail(std::string(word) + " is bound twice (first on line " + std::to_string(earlier) + ")");
      keyLine_[usage] = number_;
      b.keyActsAs[usage] = GameKeyUsage(key);
    }
  }

  // Unlike Keys, replaces the bindings, so an empty value leaves the game key without its default
  // controls. A control named here is also taken from another key that had it by default, but one
  // bound by an earlier line is refused.
  void Pad(GameKey key, std::string_view value) {
    InputBindings& b = settings_.bindings;
    // The line stands for all of the key's controls: its defaults go.
    for (int c = 0; c < PadControlCount; ++c)
      if (b.pad[c] == key && !padLine_[c]) b.pad[c].reset();
    for (std::string_view word : Words(value)) {
      const std::optional<PadControl> control = PadControlNamed(word);
      if (!control) Fail("unknown gamepad control " + Quoted(word) + "; the controls are " + PadControlList());
      const int c = static_cast<int>(*control);
      if (const int earlier = padLine_[c])
        Fail(std::string(word) + " is bound twice (first on line " + std::to_string(earlier) + ")");
      padLine_[c] = number_;
      b.pad[c] = key;  // taken from whatever the defaults gave it
    }
  }

  fs::path file_;
  ConfigScope scope_;
  // Counts from 1, which leaves 0 free to mean unbound in the tables below.
  int number_ = 0;
  ConfigSettings settings_;
  std::map<std::string, int> setOn_;
  // The line that bound each key and control; 0 for none yet.
  std::array<int, 256> keyLine_{};
  std::array<int, PadControlCount> padLine_{};
};

// The whole file, or a ConfigError saying why not.
std::string ReadConfigFile(const fs::path& file) {
  const std::string shown = Escaped(file.string());
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (!fs::exists(status)) throw ConfigError{shown + ": no such settings file"};
  // Anything but a file (a FIFO, a terminal) could keep the program waiting; /dev/null is empty.
  if (!fs::is_regular_file(status) && file != "/dev/null") throw ConfigError{shown + ": not a regular file"};
#ifdef _WIN32
  std::FILE* in = _wfopen(file.c_str(), L"rb");
#else
  std::FILE* in = std::fopen(file.c_str(), "rb");
#endif
  if (!in) throw ConfigError{shown + ": " + std::strerror(errno)};
  std::string text;
  char buffer[4096];
  size_t n = 0;
  while (text.size() <= MaxConfigBytes && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
  // Must be asked before fclose, after which the stream may not be used. fread returns 0 both at
  // the end and on an error, and only this tells them apart.
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) throw ConfigError{shown + ": cannot be read"};
  // The loop reads on at exactly the limit: 256 full buffers make 1048576 bytes, which pass, and
  // one byte more is enough to be refused.
  if (text.size() > MaxConfigBytes) throw ConfigError{shown + ": more than 1 MiB; not a settings file"};
  return text;
}

}  // namespace

ConfigSettings ParseConfig(std::string_view text, const fs::path& file, ConfigScope scope) {
  Parser parser(file, scope);
  int number = 1;
  // The <= also takes a last line without a newline; after a final newline it yields one empty
  // line, which Line ignores. Without min, npos + 1 would wrap to 0 and the loop would start over.
  for (size_t start = 0; start <= text.size(); ++number) {
    const size_t end = std::min(text.find('\n', start), text.size());
    parser.Line(text.substr(start, end - start), number);
    start = end + 1;
  }
  return parser.settings();
}

fs::path DefaultConfigFile() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // XDG asks for a relative value to be ignored.
  if (xdg && *xdg == '/') return fs::path(xdg) / "qvntut8" / "qvntut8.conf";
  const char* home = std::getenv("HOME");
  // Reached also when XDG_CONFIG_HOME is empty or relative.
  if (home && *home) return fs::path(home) / ".config" / "qvntut8" / "qvntut8.conf";
  return {};
}

ConfigSettings LoadConfig(const std::optional<fs::path>& named, ConfigScope scope) {
  fs::path file = named ? *named : DefaultConfigFile();
  // Only the default file may be absent, and the result is then the built-in bindings with nothing
  // else set. A named file goes straight to ReadConfigFile, which throws if it is missing.
  if (!named) {
    std::error_code ec;
    if (file.empty() || !fs::exists(file, ec)) return {};
  }
  return ParseConfig(ReadConfigFile(file), file, scope);
}

// Written out by hand, unlike the lists in the error messages, so a change to the names Parser
// accepts has to be repeated here.
std::string ConfigHelp() {
  return "  fps = N|max|display     the pace, as --fps\n"
         "  fullscreen = yes|no     start in fullscreen, as --fullscreen\n"
         "  data = DIR              the data set, as --data\n"
         "  screenshots = DIR       where F12 saves the frame, as --screenshots\n"
         "  key.KEY = CODE ...      keyboard keys that also give KEY, named as browsers name\n"
         "                          them (key.up = KeyW); KEY is up, down, left, right,\n"
         "                          space, i or esc\n"
         "  pad.KEY = CONTROL ...   the gamepad controls that give KEY, instead of its\n"
         "                          defaults: a b x y back guide start leftstick rightstick\n"
         "                          leftshoulder rightshoulder dpup dpdown dpleft dpright,\n"
         "                          leftx- leftx+ lefty- lefty+ rightx- rightx+ righty-\n"
         "                          righty+ lefttrigger righttrigger\n";
}

}  // namespace qvn
