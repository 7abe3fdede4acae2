// The settings file: what each setting says, a bad line's one-line error
// with file and line, where the file is looked for, and the command line
// winning over it.
#include "shell/config_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "shell/play_settings.h"
#include "tests/support/test_data.h"

namespace qvn {
namespace {

namespace fs = std::filesystem;

// Feeds settings text to ParseConfig and compares the resulting ConfigSettings, or the ConfigError
// it throws. The path passed beside the text need not exist: it is the base for relative
// directories and the name shown in errors. Later tests cover the steps around the parser:
// DefaultConfigFile picks the place, LoadConfig reads the file, and ResolvePlaySettings merges it
// with the command line. Where a result depends on HOME or XDG_CONFIG_HOME, a ScopedEnv has to be
// alive during the call.
KeyUsage Key(const char* code) { return UsageOfKeyCode(code); }
// The control's enum value is its index in the pad table. An empty result means that the control
// stands for no game key.
std::optional<GameKey> Pad(const ConfigSettings& s, PadControl c) { return s.bindings.pad[static_cast<int>(c)]; }

// An environment variable set for the length of a test.
class ScopedEnv {
 public:
  // The old value is copied before the change, since setenv may invalidate the pointer getenv
  // returned. A null value removes the variable for the scope.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  // A variable that did not exist before is removed again, not left empty, as the two can mean
  // different things to the code that reads it.
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Just the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ConfigFile, EachSettingSaysWhatItsOptionSays) {
  test::TempDir dir;
  // The directories must exist before parsing, because a setting that names a missing one is an
  // error.
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "home/shots");
  ScopedEnv home("HOME", (dir / "home").c_str());
  // The text mixes forms that must all be accepted: a CRLF line end, a comment after a value, an
  // empty line, leading spaces, and an equals sign without spaces.
  const std::string text =
      "# my settings\r\n"
      "fps = 35   # calmer\n"
      "\n"
      "  fullscreen=yes\n"
      "data = data\n"
      "screenshots = ~/shots\n"
      "key.up = KeyW  ArrowLeft\n"
      "key.down = KeyS\n"
      "pad.space = b x\n"
      "pad.esc =\n";
  const ConfigSettings s = ParseConfig(text, dir / "qvntut8.conf");
  EXPECT_EQ(s.pace, (FramePace{FramePace::Mode::Rate, 35}));
  EXPECT_EQ(s.fullscreen, true);
  // A relative directory from the file's own, "~/" from the home directory.
  EXPECT_EQ(s.dataDirectory, dir / "data");
  EXPECT_EQ(s.screenshotDirectory, dir / "home/shots");
  EXPECT_EQ(s.bindings.KeyActsAs(Key("KeyW")), Key("ArrowUp"));
  EXPECT_EQ(s.bindings.KeyActsAs(Key("ArrowLeft")), Key("ArrowUp")) << "a key may stand for another game key";
  EXPECT_EQ(s.bindings.KeyActsAs(Key("KeyS")), Key("ArrowDown"));
  EXPECT_EQ(s.bindings.KeyActsAs(Key("ArrowUp")), Key("ArrowUp")) << "the key itself still counts";
  // A pad line replaces the key's defaults; an empty one leaves it none.
  EXPECT_EQ(Pad(s, PadControl::B), GameKey::Space);
  EXPECT_EQ(Pad(s, PadControl::X), GameKey::Space);
  EXPECT_EQ(Pad(s, PadControl::A), std::nullopt);
  EXPECT_EQ(Pad(s, PadControl::Start), std::nullopt);
  EXPECT_EQ(Pad(s, PadControl::Back), std::nullopt);
  EXPECT_EQ(Pad(s, PadControl::DpadUp), GameKey::Up) << "the other defaults stay";

  // The accepted spellings of yes and no, besides "yes" itself, which the text above uses.
  for (const auto& [value, on] : {std::pair{"no", false}, {"false", false}, {"off", false}, {"0", false},
                                  {"true", true}, {"on", true}, {"1", true}})
    EXPECT_EQ(ParseConfig(std::string("fullscreen = ") + value, "f").fullscreen, on) << value;
  EXPECT_EQ(ParseConfig("fps = max", "f").pace, (FramePace{FramePace::Mode::Unpaced, 70}));
  EXPECT_EQ(ParseConfig("fps = display", "f").pace, (FramePace{FramePace::Mode::Display, 70}));

  // Nothing set: nothing said, and the gamepad defaults.
  const ConfigSettings none = ParseConfig("", "f");
  EXPECT_FALSE(none.pace || none.fullscreen || none.dataDirectory || none.screenshotDirectory);
  EXPECT_EQ(none.bindings.pad, InputBindings::Defaults().pad);
  EXPECT_EQ(none.bindings.keyActsAs, InputBindings::Defaults().keyActsAs);
}

TEST(ConfigFile, TheBrowserTakesOnlyTheBindings) {
  // In the full scope "fast", the missing directory and "maybe" are errors. With
  // ConfigScope::Bindings those values are passed over unchecked, and the key line after them
  // still takes effect.
  const std::string text = "fps = fast\ndata = /no/such/dir\nscreenshots = ~/x\nfullscreen = maybe\nkey.up = KeyW\n";
  const ConfigSettings s = ParseConfig(text, "f", ConfigScope::Bindings);
  EXPECT_FALSE(s.pace || s.fullscreen || s.dataDirectory || s.screenshotDirectory);
  EXPECT_EQ(s.bindings.KeyActsAs(Key("KeyW")), Key("ArrowUp"));
  EXPECT_THROW(ParseConfig(text, "f"), ConfigError);
  EXPECT_THROW(ParseConfig("colour = 3", "f", ConfigScope::Bindings), ConfigError) << "still a known setting";
}

TEST(ConfigFile, AControlNamedForOneKeyIsTakenFromTheDefaultsOfAnother) {
  // A belongs to Space by default. With pad.i first, the later Space line must drop Space's
  // remaining defaults without taking A away from I.
  const ConfigSettings s = ParseConfig("pad.i = a\npad.space = y\n", "f");
  EXPECT_EQ(Pad(s, PadControl::A), GameKey::I);
  EXPECT_EQ(Pad(s, PadControl::Y), GameKey::Space);
  // In either order.
  const ConfigSettings t = ParseConfig("pad.space = y\npad.i = a\n", "f");
  EXPECT_EQ(t.bindings.pad, s.bindings.pad);
}

TEST(ConfigFile, ABadLineIsOneLineWithTheFileAndTheLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"fps = 35\nfps 40", "my.conf:2: expected 'SETTING = VALUE', not 'fps 40'"},
      {"speed = 3", "my.conf:1: unknown setting 'speed'; the settings are fps, fullscreen, data, screenshots, "
                    "key.KEY and pad.KEY (KEY: up, down, left, right, space, i, esc)"},
      {"\n\nfps = 0", "my.conf:3: fps takes a number from 1 to 1000, max or display, not '0'"},
      {"fps = 35\n#\nfps = 36", "my.conf:3: 'fps' is set twice (first on line 1)"},
      {"fullscreen = maybe", "my.conf:1: fullscreen is yes or no, not 'maybe'"},
      {"data = /no/such/dir", "my.conf:1: data /no/such/dir: no such directory"},
      {"screenshots =", "my.conf:1: screenshots needs a directory"},
      {"key.jump = KeyW", "my.conf:1: unknown game key in 'key.jump'; the game keys are up, down, left, right, "
                          "space, i, esc"},
      {"key.up = w", "my.conf:1: unknown key 'w'; keys have the names browsers give them, such as KeyW, "
                     "ArrowUp, Space, Digit1, Numpad8, ShiftLeft"},
      {"key.up = KeyW\nkey.down = KeyW", "my.conf:2: KeyW is bound twice (first on line 1)"},
      {"key.esc = F12", "my.conf:1: F12 is kept for the screenshot and cannot be bound"},
      {"key.space = Tab", "my.conf:1: Tab is kept for the overlay's map and cannot be bound"},
      {"pad.up = dup", "my.conf:1: unknown gamepad control 'dup'; the controls are a b x y back guide start "
                       "leftstick rightstick leftshoulder rightshoulder dpup dpdown dpleft dpright leftx- "
                       "leftx+ lefty- lefty+ rightx- rightx+ righty- righty+ lefttrigger righttrigger"},
      {"pad.up = a\npad.down = a", "my.conf:2: a is bound twice (first on line 1)"},
      {"= 3", "my.conf:1: no setting before '='"},
      // Bytes from the file are shown escaped, so the message stays one line.
      {"key.up = K\x1b[2J", "my.conf:1: unknown key 'K\\x1b[2J'"},
      {"fps = 3\r5", "my.conf:1: fps takes a number from 1 to 1000, max or display, not '3\\x0d5'"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      ParseConfig(text, "my.conf");
      ADD_FAILURE() << "accepted";
    } catch (const ConfigError& e) {
      // The message must begin with the expected text, since it opens with file and line; more may
      // follow it.
      EXPECT_EQ(e.message.substr(0, message.size()), message);
      EXPECT_EQ(e.message.find('\n'), std::string::npos);
    }
  }
}

TEST(ConfigFile, IsLookedForInTheConfigurationHomeAndNamedWithConfig) {
  test::TempDir dir;
  {
    // Each block ends the life of its variables, so the next one starts from the original
    // environment. HOME is set here as well, to show that XDG_CONFIG_HOME comes first.
    ScopedEnv xdg("XDG_CONFIG_HOME", (dir / "xdg").c_str());
    ScopedEnv home("HOME", (dir / "home").c_str());
    EXPECT_EQ(DefaultConfigFile(), dir / "xdg/qvntut8/qvntut8.conf");
    // No file there: no settings, no error.
    EXPECT_FALSE(LoadConfig(std::nullopt).pace);
    fs::create_directories(dir / "xdg/qvntut8");
    // The same call that found no settings before now finds this file and returns its rate of 9.
    test::WriteBytes(dir / "xdg/qvntut8/qvntut8.conf", {'f', 'p', 's', '=', '9'});
    EXPECT_EQ(LoadConfig(std::nullopt).pace, (FramePace{FramePace::Mode::Rate, 9}));
  }
  {
    // A relative XDG_CONFIG_HOME counts as none.
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative");
    ScopedEnv home("HOME", (dir / "home").c_str());
    EXPECT_EQ(DefaultConfigFile(), dir / "home/.config/qvntut8/qvntut8.conf");
  }
  {
    // With neither variable set there is no place to look: the path is empty, and loading gives no
    // settings instead of an error.
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    EXPECT_EQ(DefaultConfigFile(), fs::path());
    EXPECT_FALSE(LoadConfig(std::nullopt).pace);
  }
  // A file named with --config must be there and be a file.
  test::WriteBytes(dir / "mine.conf", {'f', 'p', 's', '=', 'x'});
  // Opening a fifo for reading normally waits for a writer, so a loader that opened it before
  // checking its kind would hang here. The ASSERT makes sure that the fifo exists, as a missing
  // file gives a different message.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  const std::pair<fs::path, std::string> named[] = {
      {dir / "none.conf", ": no such settings file"},
      {dir.path(), ": not a regular file"},
      {dir / "fifo", ": not a regular file"},
      {dir / "mine.conf", ":1: fps takes a number"},
  };
  for (const auto& [file, message] : named) {
    SCOPED_TRACE(file);
    try {
      LoadConfig(file);
      ADD_FAILURE() << "accepted";
    } catch (const ConfigError& e) {
      // Holds exactly when the message starts with the file's path: the right side puts the path
      // in front of whatever follows that length in the message.
      EXPECT_EQ(e.message, file.string() + e.message.substr(file.string().size()));
      EXPECT_NE(e.message.find(message), std::string::npos) << e.message;
    }
  }
  // A device and not a regular file, yet accepted, unlike the directory and the fifo above. It
  // gives a way to run without settings.
  EXPECT_FALSE(LoadConfig(fs::path("/dev/null")).pace) << "the empty file: no settings";
}

TEST(PlaySettings, TheCommandLineWinsOverTheFileAndTheFileOverTheDefaults) {
  test::TempDir dir;
  // The file names directory a and the command line names b, so a result tells which source it
  // came from.
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  const std::string text = "fps = 35\nfullscreen = yes\ndata = a\nscreenshots = a\nkey.up = KeyW\n";
  test::WriteBytes(dir / "q.conf", test::Bytes(text.begin(), text.end()));

  PlatformOptions fileOnly;
  fileOnly.configFile = dir / "q.conf";
  const PlaySettings fromFile = ResolvePlaySettings(fileOnly);
  EXPECT_EQ(fromFile.pace, (FramePace{FramePace::Mode::Rate, 35}));
  EXPECT_TRUE(fromFile.fullscreen);
  EXPECT_EQ(fromFile.dataDirectory, dir / "a");
  EXPECT_EQ(fromFile.screenshotDirectory, dir / "a");
  EXPECT_EQ(fromFile.bindings.KeyActsAs(UsageOfKeyCode("KeyW")), UsageOfKeyCode("ArrowUp"));

  // The copy still names the same settings file, so the file goes on offering its own values and
  // the options have to win over them.
  PlatformOptions both = fileOnly;
  both.pace = FramePace{FramePace::Mode::Unpaced, 70};
  both.dataDirectory = dir / "b";
  both.screenshotDirectory = dir / "b";
  const PlaySettings fromLine = ResolvePlaySettings(both);
  EXPECT_EQ(fromLine.pace, both.pace);
  EXPECT_EQ(fromLine.dataDirectory, dir / "b");
  EXPECT_EQ(fromLine.screenshotDirectory, dir / "b");

  PlatformOptions empty;
  // Naming an empty file keeps the settings of whoever runs the test out of the result, since no
  // name would mean the default place.
  empty.configFile = "/dev/null";
  const PlaySettings defaults = ResolvePlaySettings(empty);
  EXPECT_EQ(defaults.pace, FramePace{});
  EXPECT_FALSE(defaults.fullscreen);
  EXPECT_FALSE(defaults.dataDirectory);
  // Screenshots have a default, the current directory, while the data directory above stays unset.
  EXPECT_EQ(defaults.screenshotDirectory, fs::path("."));
}

}  // namespace
}  // namespace qvn
