// The window backend in this process, drawing off screen: SDL's virtual
// joystick, plugged in and out while the real program plays, walks, turns,
// opens a door, toggles the ice and ends play, and the recording holds only
// the keys' bytes and replays headless to the same passes; and a window that
// the settings open in fullscreen.
#include <fcntl.h>
#include <unistd.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "control/keyboard.h"
#include "platform/headless.h"
#include "platform/window.h"
#include "shell/driver.h"
#include "tests/support/maze.h"
#include "tests/support/test_data.h"
#include "tools/formats/key_script_file.h"
#include "tools/formats/trace.h"

namespace qvn {
namespace {

// Standard input and output on /dev/null for the length of a run in this
// process: the key waits end at once and the console stays out of the test's output.
class QuietConsole {
 public:
  QuietConsole() {
    std::fflush(stdout);
    savedIn_ = dup(STDIN_FILENO);
    savedOut_ = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  ~QuietConsole() {
    std::fflush(stdout);
    dup2(savedIn_, STDIN_FILENO);
    dup2(savedOut_, STDOUT_FILENO);
    close(savedIn_);
    close(savedOut_);
  }

 private:
  int savedIn_, savedOut_;
};

// SDL drawing off screen for the length of a test, and gamepads heard
// without the keyboard focus that an off-screen window never has.
class Offscreen {
 public:
  Offscreen() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
  }
  ~Offscreen() {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS");
  }
};

// One virtual gamepad of the game controller kind, plugged in when made.
class VirtualPad {
 public:
  VirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "qvn test pad";
    index_ = SDL_JoystickAttachVirtualEx(&desc);
    if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
  }
  ~VirtualPad() {
    if (joystick_) SDL_JoystickClose(joystick_);
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
  }
  bool ok() const { return joystick_ != nullptr; }
  void Button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down); }
  void Axis(SDL_GameControllerAxis a, int16_t v) { SDL_JoystickSetVirtualAxis(joystick_, a, v); }

 private:
  int index_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

TEST(WindowOffscreen, AVirtualGamepadPlaysAndTheRecordingReplaysHeadlessPassForPass) {
  Offscreen offscreen;
  test::TempDir data;
  LevelMapRecord level = test::ShowcaseLevel();
  test::Cell(level, 7, 5) = CellDoor;  // straight ahead of the start, within reach
  test::WriteDataSet(data.path(), level);

  std::vector<std::string> trace, problems;
  std::unique_ptr<VirtualPad> pad;
  // What the hand on the pad does after each pass: plugged in once the
  // window is there, A at the door, the stick forward, the d-pad right, Y for
  // the ice, the stick right while sliding, unplugged with a button held,
  // plugged in again and Start.
  auto act = [&](int32_t pass) {
    auto need = [&] {
      if (!pad) pad = std::make_unique<VirtualPad>();
      if (!pad->ok()) problems.push_back(std::string("no virtual gamepad: ") + SDL_GetError());
      return pad->ok();
    };
    switch (pass) {
      case 3: need(); break;
      case 6: if (need()) pad->Button(SDL_CONTROLLER_BUTTON_A, true); break;
      case 7: pad->Button(SDL_CONTROLLER_BUTTON_A, false); break;
      case 10: pad->Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768); break;
      case 45: pad->Axis(SDL_CONTROLLER_AXIS_LEFTY, 0); break;
      case 48: pad->Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true); break;
      case 60: pad->Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false); break;
      case 62: pad->Button(SDL_CONTROLLER_BUTTON_Y, true); break;
      case 63: pad->Button(SDL_CONTROLLER_BUTTON_Y, false); break;
      case 64: pad->Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768); break;
      case 70: pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767); break;
      case 80: pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 0); break;
      case 82: pad.reset(); break;  // unplugged with the stick still forward
      case 86: need(); break;
      case 90: pad->Button(SDL_CONTROLLER_BUTTON_START, true); break;
      default: break;
    }
  };

  KeyScript recorded;
  int32_t frames = 0;
  {
    QuietConsole quiet;
    std::unique_ptr<Platform> window = MakeWindowPlatform();
    window->SetDataDirectory(data.path());
    window->SetFramePace({FramePace::Mode::Unpaced, DefaultFrameRate});
    window->SetRecording(true);
    InstallPlatform(window.get());
    ResetProgramState();
    RunHooks hooks;
    hooks.afterPass = [&] {
      trace.push_back(tool::TraceLine());
      if (FrameCount < 200) act(FrameCount);
      else QuitRequested = true;  // a pad that never came would play on
      if (QuitRequested) pad.reset();  // let go before the window closes the controllers
    };
    const int code = RunProgram(hooks);
    if (code != 0) problems.push_back("the window's run ended with " + std::to_string(code));
    frames = FrameCount;
    recorded = window->Recorded();
    InstallPlatform(nullptr);
  }
  ASSERT_EQ(problems, std::vector<std::string>{});

  // Only the game's keys, as their keys send them, each at its pass.
  std::map<std::vector<uint8_t>, uint32_t> firstAt;
  for (size_t i = 0; i < recorded.events.size(); ++i) {
    const KeyEvent& e = recorded.events[i];
    const bool prefixed = i > 0 && recorded.events[i - 1].code == 0xE0;
    if (e.code == 0xE0) continue;
    std::vector<uint8_t> key = prefixed ? std::vector<uint8_t>{0xE0, e.code} : std::vector<uint8_t>{e.code};
    firstAt.emplace(key, e.frame);
  }
  const std::vector<std::pair<std::vector<uint8_t>, uint32_t>> expected = {
      {{0x39}, 7},         {{0xB9}, 8},          // A: Space
      {{0xE0, 0x48}, 11},  {{0xE0, 0xC8}, 46},   // the stick: Up
      {{0xE0, 0x4D}, 49},  {{0xE0, 0xCD}, 61},   // the d-pad: Right
      {{0x17}, 63},        {{0x97}, 64},         // Y: I
      {{0x01}, 91},                              // Start: Esc
  };
  for (const auto& [key, frame] : expected) {
    SCOPED_TRACE(testing::PrintToString(key));
    ASSERT_TRUE(firstAt.count(key)) << FormatKeyScript(recorded);
    EXPECT_EQ(firstAt[key], frame) << FormatKeyScript(recorded);
  }
  // Unplugged with the stick forward and to the right: both come up then.
  size_t upReleases = 0;
  for (size_t i = 1; i < recorded.events.size(); ++i)
    upReleases += recorded.events[i - 1].code == 0xE0 && recorded.events[i].code == 0xC8 &&
                  recorded.events[i].frame == 83;
  EXPECT_EQ(upReleases, 1u) << FormatKeyScript(recorded);
  for (const KeyEvent& e : recorded.events)
    EXPECT_TRUE(e.code == 0xE0 || (e.code & 0x7F) == 0x48 || (e.code & 0x7F) == 0x4B || (e.code & 0x7F) == 0x4D ||
                (e.code & 0x7F) == 0x39 || (e.code & 0x7F) == 0x17 || (e.code & 0x7F) == 0x01)
        << "not a game key: " << int(e.code);
  EXPECT_EQ(frames, 91);

  // The recording, headless, takes the same course.
  std::vector<std::string> replayed;
  test::CapturePlatform headless;
  headless.SetDataDirectory(data.path());
  headless.SetDemo(recorded);
  InstallPlatform(&headless);
  ResetProgramState();
  RunHooks hooks;
  hooks.afterPass = [&] { replayed.push_back(tool::TraceLine()); };
  ASSERT_EQ(RunProgram(hooks), 0) << headless.errors;
  InstallPlatform(nullptr);
  EXPECT_TRUE(replayed == trace) << "the replay took another course";
  bool doorMoved = false, iced = false;
  for (const std::string& line : trace) {
    std::istringstream words(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    iced = iced || w.at(8) == "1";
    doorMoved = doorMoved || w.at(13) != "0";
  }
  EXPECT_TRUE(doorMoved && iced) << "the pad opened no door or toggled no ice";
}

TEST(WindowOffscreen, TheSettingsOpenTheWindowInFullscreenAtTheDesktopsSize) {
  Offscreen offscreen;
  for (const bool fullscreen : {false, true}) {
    SCOPED_TRACE(fullscreen ? "fullscreen" : "a window");
    std::unique_ptr<Platform> window = MakeWindowPlatform({fullscreen, "."});
    window->SetVideoMode(VideoModeGraphics);
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0) << SDL_GetError();
    ASSERT_FALSE(desktop.w == 960 && desktop.h == 720) << "the desktop is the window's own size";
    const std::string size = fullscreen ? std::to_string(desktop.w) + " x " + std::to_string(desktop.h) : "960 x 720";
    EXPECT_EQ(window->PresentationInfo().rfind(size + ",", 0), 0u) << window->PresentationInfo();
    window->SetVideoMode(VideoModeText);
  }
}

}  // namespace
}  // namespace qvn
